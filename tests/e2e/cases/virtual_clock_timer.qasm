; Under the virtual clock each frame start sees one frame period more:
; in frame 24 at 24 frames per second the timers have advanced by 100.
; status: 100
; stdout:
global n

program main
    PUSH n
    PUSH 23
    ASSIGNPOP
.loop:
    FRAME
    PUSH n
    DECPRE
    PUSH 0
    EQ
    JF .loop
    PUSH 0
    PUSHG timer[0]
    CALLB exit
end
