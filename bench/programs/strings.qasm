; String building: clear a string, append 32 characters one by one,
; concatenate it with a literal into a temporary slot and take the length.
const N = @N@
string text[64]

program main
    private i, j
.outer:
    PUSHL i
    PUSH N
    LT
    JF .done
    PUSH text
    PUSH 0
    SCOPY
    POP
    PUSHLADDR j
    PUSH 0
    ASSIGNPOP
.inner:
    PUSHL j
    PUSH 32
    LT
    JF .tail
    PUSH text
    PUSH 'x'
    SCAT
    POP
    PUSHLADDR j
    INCPRE
    POP
    JMP .inner
.tail:
    PUSH text
    PUSH "!"
    SADD
    SLEN
    POP
    PUSHLADDR i
    INCPRE
    POP
    JMP .outer
.done:
    PUSH 0
    PUSH 0
    CALLB exit
end
