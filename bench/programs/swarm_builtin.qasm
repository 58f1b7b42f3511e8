; @P@ processes that each call a built-in (rand), add 1 to a global and
; yield, for N frames: the frame cycle's cost when every process calls a
; built-in (after which the next pick rechecks every record).
const N = @N@
const P = @P@
global total, frames

program main
    private k
.spawn:
    PUSHL k
    PUSH P
    LT
    JF .run
    CALLP bee
    POP
    PUSHLADDR k
    INCPRE
    POP
    JMP .spawn
.run:
    PUSH frames
    INCPRE
    PUSH N
    GT
    JF .next
    PUSH 0
    PUSH 0
    CALLB exit
.next:
    FRAME
    JMP .run
end

process bee
.loop:
    PUSH 0
    PUSH 10
    CALLB rand
    POP
    PUSH total
    INCPRE
    POP
    FRAME
    JMP .loop
end
