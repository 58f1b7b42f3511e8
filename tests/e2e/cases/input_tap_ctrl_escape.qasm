; Control+Escape tapped within one frame (both released before the next
; frame starts) still ends the game after that frame.
; events: 2 keydown lctrl mod=lctrl
; events: 2 keydown escape mod=lctrl
; events: 2 keyup escape mod=lctrl
; events: 2 keyup lctrl
; status: 26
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
