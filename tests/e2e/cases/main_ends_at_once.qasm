; A main program that returns at once: no process is left, the runtime
; fades out and ends with 26, printing nothing.
; status: 26
program main
    RET
end
