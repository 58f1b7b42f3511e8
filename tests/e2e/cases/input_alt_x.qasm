; Alt+X asks the main loop to stop after the frame: the game would exit
; with status 1 in frame 3 and must not get there.
; events: 2 keydown lalt mod=lalt
; events: 2 keydown x mod=lalt char=120
; status: 26
; stdout-has: SDL KEY INIT
; stdout-lacks: still running
program main
    FRAME
    FRAME
    PUSH "still running"
    PUSH 1
    CALLB exit
end
