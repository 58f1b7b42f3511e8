; 500 processes, each moving a little every frame, for N frames.
const N = @N@
global frames

program main
    private k
.spawn:
    PUSHL k
    PUSH 500
    LT
    JF .run
    CALLP mover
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

process mover
.loop:
    PUSHLADDR pos_x
    PUSH 3
    ADDSET
    POP
    FRAME
    JMP .loop
end
