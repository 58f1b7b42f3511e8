; @P@ processes that each add 1 to a global and yield, for N frames: the
; frame cycle's cost per process.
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
    PUSH total
    INCPRE
    POP
    FRAME
    JMP .loop
end
