; A song file that is nowhere gives -1 once its error 167 is ignored; a
; sound file that is nowhere stops the game with error 128.
; stdout-has: Error 128 (
; stdout-lacks: Error 167
; stdout-lacks: reached
; status: 26
global r
program main
    PUSH 167
    CALLBD ignore_error
    PUSH r
    PUSH2 "nothere.ogg", 1
    CALLB load_song
    ASSIGNPOP
    PUSHG r
    PUSH -1
    EQ
    JF .wrong
    PUSH2 "nothere.wav", 0
    CALLB load_pcm
    POP
.wrong:
    PUSH "reached"
    PUSH 0
    CALLB exit
end
