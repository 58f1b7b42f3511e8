; The ignore-errors header flag silences run-time errors: malloc(0)
; returns 0 and the game goes on.
; status: 7
; stdout: went on
.ignore_errors
program main
    PUSH 0
    CALLB malloc
    POP
    PUSH "went on"
    PUSH 7
    CALLB exit
end
