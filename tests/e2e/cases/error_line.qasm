; An unignored run-time error prints its number, the built-in and the
; message text from the block appended to the runtime, then ends with 26.
; stdout: Error 181 (malloc) The size of a memory block must be 1 word or more. [error_line.qasm:7, program main]
; stdout:
program main
    PUSH 0
    CALLB malloc
    RET
end
