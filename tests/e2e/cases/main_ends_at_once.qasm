; A main program that returns at once: no process is left, the runtime
; fades out and ends with 26 without any error.
; status: 26
; stdout-lacks: Error
program main
    RET
end
