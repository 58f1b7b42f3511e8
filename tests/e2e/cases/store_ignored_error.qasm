; With error 144 ignored, a file that is neither MAP nor PCX (the compiled
; program itself, beside it in the working folder) gives 0, and the next
; map still gets code 1000.
; status: 0
; stdout: 1000
program main
    PUSH 144
    CALLB ignore_error
    POP
    PUSH "store_ignored_error.qor"
    CALLB load_map
    PUSH3 1, 1, 0
    PUSH2 0, 5
    CALLB new_map
    ADD
    CALLB itoa
    PUSH 0
    CALLB exit
end
