; An even caller_id names the waiting caller's record one word below it.
; Forged as the most negative value, that record (its word 8, the saved
; stack, at -2147483641) lies outside memory: a returning process stops
; with an address fault (the link is not wrapped round to the top).
; stdout-has: Error: Address -2147483641 is outside the program's memory (RETV at word
program main
    CALLP victim
    PUSH "the forged link was followed"
    PUSH 1
    CALLB exit
end

process victim
    PUSHLADDR caller_id
    PUSH 0x80000000
    ASSIGNPOP
    PUSH 5
    RETV
end
