; Control and Escape held together end the game after the frame.
; events: 2 keydown lctrl mod=lctrl
; events: 2 keydown escape mod=lctrl
; status: 26
; stdout-has: SDL KEY INIT
; stdout-lacks: still running
program main
.loop:
    FRAME
    PUSHG timer[0]
    PUSH 1000
    GT
    JF .loop
    PUSH "still running"
    PUSH 1
    CALLB exit
end
