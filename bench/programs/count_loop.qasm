; Counting loop over a local, summing into a global: 12 instructions per
; iteration, all of them simple (push, load, arithmetic, compare, jump).
const N = @N@
global sum

program main
    private i
.loop:
    PUSHL i
    PUSH N
    LT
    JF .done
    PUSH sum
    PUSHL i
    ADDSET
    POP
    PUSHLADDR i
    INCPRE
    POP
    JMP .loop
.done:
    PUSH 0
    PUSH 0
    CALLB exit
end
