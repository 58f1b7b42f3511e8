; A process that forges its caller_id to name a record whose first words
; lie inside memory but whose last words do not, then returns: the
; runtime stops with a fault instead of running that record as a
; process (whose RET would read and write past the end of memory).
; The end of memory is found from the first temporary string slot, one
; word past the image: then come 1290 words of slots and argument texts,
; 4100 words of file names and the 2^24 words of the arena.
; stdout-has: Error: A process link names record
; stdout-has: outside the program's memory (RET at word
global forged
program main
    PUSH forged
    PUSH 1
    CALLB itoa
    ADDI 1290 + 4100 + 16777216 - 1 - 9
    PUSH 1
    OR
    ASSIGNPOP
    ; the forged record's resume word leads to code that returns
    PUSHG forged
    ADDI resume_ip
    PUSH trap
    ASSIGNPOP
    CALLP victim
    POP
    PUSH "the forged link was followed"
    PUSH 1
    CALLB exit
trap:
    RET
end

process victim
    PUSHLADDR caller_id
    PUSHG forged
    ASSIGNPOP
    RET
end
