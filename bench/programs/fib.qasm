; Recursive Fibonacci through process calls: every call creates a
; function process with CALLP and ends it with RETV.
const N = @N@
global result

program main
    PUSH result
    PUSH N
    CALLP fib
    ASSIGNPOP
    PUSH 0
    PUSH 0
    CALLB exit
end

function fib(n)
    private n
    PUSHL n
    PUSH 2
    LT
    JF .rec
    PUSHL n
    RETV
.rec:
    PUSHL n
    SUBI 1
    CALLP fib
    PUSHL n
    SUBI 2
    CALLP fib
    ADD
    RETV
end
