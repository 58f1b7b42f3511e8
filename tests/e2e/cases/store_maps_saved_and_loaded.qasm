; Maps made by the game take codes from 1000 on, the search starting at the
; last code given; a map saved as MAP and as PCX loads back under new codes.
; Printed: (third new code - 1000) + 10 (MAP copy - 1000) + 100 (PCX copy
; - 1000) + 1000 (save_map's result) + 10000 (save_pcx's result).
; status: 0
; stdout: 11432
program main
    PUSH4 4, 3, 1, 1
    PUSH 77
    CALLB new_map
    POP
    PUSH4 4, 3, 1, 1
    PUSH 77
    CALLB new_map
    POP
    PUSH 1000
    CALLB unload_map
    POP
    PUSH4 4, 3, 1, 1
    PUSH 77
    CALLB new_map
    PUSH 1000
    SUB
    PUSH3 0, 1002, "m.map"
    CALLB save_map
    PUSH 1000
    MUL
    ADD
    PUSH "m.map"
    CALLB load_map
    PUSH 1000
    SUB
    PUSH 10
    MUL
    ADD
    PUSH3 0, 1002, "m.pcx"
    CALLB save_pcx
    PUSH 10000
    MUL
    ADD
    PUSH "m.pcx"
    CALLB load_map
    PUSH 1000
    SUB
    PUSH 100
    MUL
    ADD
    CALLB itoa
    PUSH 0
    CALLB exit
end
