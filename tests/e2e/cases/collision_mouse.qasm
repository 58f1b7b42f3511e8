; collision(0): main shows a 10x10 square at (100, 100) whose pixel (5, 5)
; is transparent; in the frames of its three calls the scripted pointer
; rests on an opaque pixel, then on the transparent one, then beside the
; square.
; Status: 1 (over an opaque pixel: main's id) + 2 (over the hole: 0)
; + 4 (beside the square: 0) = 7.
; events: 2 mousemove 103 102
; events: 3 mousemove 105 105
; events: 4 mousemove 111 105
; status: 7
global m, r1, r2, r3
program main
    PUSH m
    PUSH2 10, 10
    PUSH2 0, 0
    PUSH 5
    CALLB new_map
    ASSIGNPOP
    PUSH 0
    PUSHG m
    PUSH2 5, 5
    PUSH 0
    CALLB map_put_pixel
    POP
    PUSHLADDR graphic
    PUSHG m
    ASSIGNPOP
    PUSHLADDR pos_x
    PUSH 100
    ASSIGNPOP
    PUSHLADDR pos_y
    PUSH 100
    ASSIGNPOP
    FRAME
    PUSH r1
    PUSH 0
    CALLB collision
    ASSIGNPOP
    FRAME
    PUSH r2
    PUSH 0
    CALLB collision
    ASSIGNPOP
    FRAME
    PUSH r3
    PUSH 0
    CALLB collision
    ASSIGNPOP
    PUSH ""
    PUSHG r1
    PUSHID
    EQ
    PUSHG r2
    PUSH 0
    EQ
    MULI 2
    ADD
    PUSHG r3
    PUSH 0
    EQ
    MULI 4
    ADD
    CALLB exit
end
