; @P@ long-lived processes (as in swarm) and, every frame, 100 bullets
; that live one to four frames: their records come and go above the
; long-lived ones, leaving holes, so every creation looks for a free
; record. The cost per bullet must not grow with the number of processes.
const N = @N@
const P = @P@
const B = 100
global total, frames, shots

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
    JF .fire
    PUSH 0
    PUSH 0
    CALLB exit
.fire:
    PUSHLADDR k
    PUSH 0
    ASSIGNPOP
.shot:
    PUSHL k
    PUSH B
    LT
    JF .next
    CALLP bullet
    POP
    PUSHLADDR k
    INCPRE
    POP
    JMP .shot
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

; Lives (shots mod 4) + 1 frames.
process bullet
    private life
    PUSHLADDR life
    PUSH shots
    INCPOST
    PUSH 4
    REM
    ASSIGNPOP
.loop:
    FRAME
    PUSHLADDR life
    DECPOST
    PUSH 0
    GT
    JF .end
    JMP .loop
.end:
    RET
end
