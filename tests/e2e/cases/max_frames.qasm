; QORVANE_MAX_FRAMES ends the main loop normally after N frames: this game
; would exit with a message on its sixth frame, and must not get there.
; env: QORVANE_MAX_FRAMES=5
; status: 26
; stdout-lacks: ran too long
global frames
program main
.loop:
    PUSH frames
    INCPRE
    PUSH 6
    EQ
    JF .next
    PUSH "ran too long"
    PUSH 1
    CALLB exit
.next:
    FRAME
    JMP .loop
end
