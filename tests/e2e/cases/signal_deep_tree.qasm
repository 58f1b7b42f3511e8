; signal(id, 100) kills a whole subtree. A chain of 250,000 generations
; (each process creates the next at once) is killed without exhausting
; the native stack, and the next frame removes every process of it.
; status: 0
; stdout: chain killed: 0
.max_processes 250010
global left = 250000
global first
program main
    PUSH first
    CALLP generation
    ASSIGNPOP
    PUSHG first
    PUSH 100
    CALLBD signal
    FRAME
    PUSH "chain killed: 0"
    PUSH 0
    PUSH type(generation)
    CALLB get_id
    JF .none
    PUSH "a process of the chain is still alive"
    PUSH 1
    CALLB exit
.none:
    CALLB exit
end

process generation
    PUSH left
    DECPRE
    PUSH 0
    GT
    JF .leaf
    CALLP generation
    POP
.leaf:
    FRAME
    JMP .leaf
end
