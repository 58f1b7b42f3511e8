; collision through the frames: three rocks overlap main's 10x10 square,
; a fourth lies apart. Three calls return the three in slot order, the
; fourth returns 0, and after a frame statement the search starts over.
; A sleeping rock over main is never found.
; Status: 1 (a < b) + 2 (b < c) + 4 (fourth is 0) + 8 (after the frame,
; a again) + 16 (none of the first three is 0) + 32 (the sleeper was
; skipped) = 63.
; status: 63
global m, a, b, c, d, e, sleeper
program main
    PUSH m
    PUSH2 10, 10
    PUSH2 0, 0
    PUSH 5
    CALLB new_map
    ASSIGNPOP
    PUSHLADDR graphic
    PUSHG m
    ASSIGNPOP
    PUSHLADDR pos_x
    PUSH 100
    ASSIGNPOP
    PUSHLADDR pos_y
    PUSH 100
    ASSIGNPOP
    PUSHG m
    PUSH2 95, 95
    CALLP rock
    POP
    PUSHG m
    PUSH2 200, 10
    CALLP rock
    POP
    PUSHG m
    PUSH2 109, 109
    CALLP rock
    POP
    PUSH sleeper
    PUSHG m
    PUSH2 100, 100
    CALLP rock
    ASSIGNPOP
    PUSHG m
    PUSH2 91, 100
    CALLP rock
    POP
    PUSHG sleeper
    PUSH 2
    CALLBD signal
    FRAME
    PUSH a
    PUSH type(rock)
    CALLB collision
    ASSIGNPOP
    PUSH b
    PUSH type(rock)
    CALLB collision
    ASSIGNPOP
    PUSH c
    PUSH type(rock)
    CALLB collision
    ASSIGNPOP
    PUSH d
    PUSH type(rock)
    CALLB collision
    ASSIGNPOP
    FRAME
    PUSH e
    PUSH type(rock)
    CALLB collision
    ASSIGNPOP
    PUSH ""
    PUSHG a
    PUSHG b
    LT
    PUSHG b
    PUSHG c
    LT
    MULI 2
    ADD
    PUSHG d
    PUSH 0
    EQ
    MULI 4
    ADD
    PUSHG e
    PUSHG a
    EQ
    MULI 8
    ADD
    PUSHG a
    PUSH 0
    NE
    PUSHG b
    PUSH 0
    NE
    AND
    PUSHG c
    PUSH 0
    NE
    AND
    MULI 16
    ADD
    PUSHG a
    PUSHG sleeper
    NE
    PUSHG b
    PUSHG sleeper
    NE
    AND
    PUSHG c
    PUSHG sleeper
    NE
    AND
    MULI 32
    ADD
    CALLB exit
end

process rock(graphic, pos_x, pos_y)
.forever:
    FRAME
    JMP .forever
end
