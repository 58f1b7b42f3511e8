; Closing the window (a quit event) ends the game after that frame.
; events: 3 quit
; status: 26
; stdout-has: SDL KEY INIT
; stdout-lacks: ran into frame 4
global frames
program main
.loop:
    PUSH frames
    INCPRE
    PUSH 4
    EQ
    JF .next
    PUSH "ran into frame 4"
    PUSH 1
    CALLB exit
.next:
    FRAME
    JMP .loop
end
