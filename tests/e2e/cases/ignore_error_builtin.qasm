; ignore_error(180) lets free of a non-block return 0 and go on; an error
; not on the list still stops the game.
; stdout: Error 179 (malloc) All 256 memory blocks are in use; free one first. [ignore_error_builtin.qasm:13, program main]
; stdout:
global count
program main
    PUSH 180
    CALLBD ignore_error
    PUSH 12345
    CALLBD free
.again:
    PUSH 1
    CALLBD malloc
    JMP .again
end
