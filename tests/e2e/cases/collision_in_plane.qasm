; Collision with processes that live in a scroll plane: the plane shows
; plane position (100, 0) at the screen's top-left, so a rock standing at
; plane position (160, 40) is drawn over main's square at screen (60, 40)
; and is hit, while one at plane position (60, 40) is drawn off the screen
; to the left and is not. Once the plane moves on by 100 pixels, neither
; meets main any more.
; Status: 1 (the first hit is the near rock) + 2 (then none) + 4 (after
; the move, none) = 7.
; status: 7
global world, m, near, far, first, second, third
program main
    PUSH world
    PUSH2 640, 400
    PUSH3 0, 0, 3
    CALLB new_map
    ASSIGNPOP
    PUSH m
    PUSH2 10, 10
    PUSH3 0, 0, 5
    CALLB new_map
    ASSIGNPOP
    PUSH2 0, 0                  ; start_scroll(0, file 0, world, no back,
    PUSHG world
    PUSH3 0, 0, 0               ;   region 0 (the screen), no repeat)
    CALLB start_scroll
    POP
    PUSH scroll.front_x
    PUSH 100
    ASSIGNPOP
    PUSHLADDR graphic
    PUSHG m
    ASSIGNPOP
    PUSHLADDR pos_x
    PUSH 60
    ASSIGNPOP
    PUSHLADDR pos_y
    PUSH 40
    ASSIGNPOP
    PUSH far
    PUSHG m
    PUSH2 60, 40
    CALLP rock
    ASSIGNPOP
    PUSH near
    PUSHG m
    PUSH2 160, 40
    CALLP rock
    ASSIGNPOP
    FRAME                       ; the plane takes its new position
    PUSH first
    PUSH type(rock)
    CALLB collision
    ASSIGNPOP
    PUSH second
    PUSH type(rock)
    CALLB collision
    ASSIGNPOP
    PUSH scroll.front_x
    PUSH 200
    ASSIGNPOP
    FRAME
    PUSH third
    PUSH type(rock)
    CALLB collision
    ASSIGNPOP
    PUSH ""
    PUSHG first
    PUSHG near
    EQ
    PUSHG second
    PUSH 0
    EQ
    MULI 2
    ADD
    PUSHG third
    PUSH 0
    EQ
    MULI 4
    ADD
    CALLB exit
end

process rock(graphic, pos_x, pos_y)
    PUSHLADDR coord_space
    PUSH 1
    ASSIGNPOP
.frame:
    FRAME
    JMP .frame
end
