; A game may unload the graphs of planes that are on: the scroll plane and
; the mode-7 floor turn off instead of reading the freed pixels (the
; sanitizer pass would report such a read), moving the plane afterwards
; does nothing, and starting it again over a new graph works.
; status: 0
; stdout: planes still running
global front, floor

program main
    PUSH front
    PUSH2 640, 400
    PUSH3 0, 0, 7
    CALLB new_map
    ASSIGNPOP
    PUSH floor
    PUSH2 64, 64
    PUSH3 0, 0, 9
    CALLB new_map
    ASSIGNPOP
    PUSH2 0, 0                  ; start_scroll(0, file 0, front, no back,
    PUSHG front
    PUSH3 0, 0, 0               ;   region 0, no repeat)
    CALLB start_scroll
    POP
    PUSH2 1, 0                  ; start_mode7(1, file 0, floor, no pattern,
    PUSHG floor
    PUSH3 0, 0, 0               ;   region 0, colour 0)
    CALLB start_mode7
    POP
    FRAME

    PUSHG front
    CALLB unload_map
    POP
    PUSHG floor
    CALLB unload_map
    POP
    PUSH scroll.front_x         ; the game moves the plane it no longer shows
    PUSH 100
    ASSIGNPOP
    PUSH 0
    CALLB move_scroll
    POP
    PUSH 0
    CALLB refresh_scroll
    POP
    FRAME
    FRAME

    PUSH front                  ; a new graph for the same plane
    PUSH2 640, 400
    PUSH3 0, 0, 3
    CALLB new_map
    ASSIGNPOP
    PUSH2 0, 0
    PUSHG front
    PUSH3 0, 0, 0
    CALLB start_scroll
    POP
    PUSH scroll.front_x
    PUSH 100
    ASSIGNPOP
    FRAME
    PUSH "planes still running"
    PUSH 0
    CALLB exit
end
