; Qorvane example: a mode-7 floor seen from a turning camera.
;
; A 256x256 chequered floor lies on grass that repeats beyond its edges.
; The camera process stands in the middle and turns slowly (the left and
; right arrow keys turn it faster); the camera itself stands 64 pixels
; behind it, 32 high. Eight trees stand on a ring around the middle, each
; scaled by its distance; the sky is the background above the horizon.
; Escape quits.
;
; Every picture is painted at start with fill(); no files are needed.

const KEY_ESCAPE = 1
const KEY_LEFT = 75
const KEY_RIGHT = 77

global floor, grass, tree, sky, cam

program main
    private k
    PUSH restore_mode           ; the sky above the horizon is restored whole
    PUSH 1                      ; (a partial restore never restores a
    ASSIGNPOP                   ; window as large as the screen)
    PUSH floor
    PUSH2 256, 256
    PUSH3 0, 0, 150
    CALLB new_map
    ASSIGNPOP
    PUSH grass
    PUSH2 16, 16
    PUSH3 0, 0, 36
    CALLB new_map
    ASSIGNPOP
    PUSH tree
    PUSH2 10, 28
    PUSH3 5, 27, 0
    CALLB new_map
    ASSIGNPOP
    PUSH sky
    PUSH2 320, 200
    PUSH3 0, 0, 56
    CALLB new_map
    ASSIGNPOP
    CALLP paint
    POP
    PUSH 0
    PUSHG sky
    CALLB put_screen
    POP

    PUSH2 0, 0                  ; plane 0, file 0
    PUSHG floor
    PUSHG grass
    PUSH2 0, 70                 ; the whole screen, horizon at row 70
    CALLB start_mode7
    POP
    PUSH cam
    PUSH3 128, 128, 0
    CALLP turner
    ASSIGNPOP
    PUSH m7.camera_id
    PUSHG cam
    ASSIGNPOP

    PUSHLADDR k
    PUSH 0
    ASSIGNPOP
.trees:
    PUSHL k
    PUSH 8
    LT
    JF .play
    PUSHG tree                  ; a tree at 90 pixels from the middle, every 45 degrees
    PUSH 128
    PUSHL k
    PUSH 45000
    MUL
    PUSH 90
    CALLB get_distx
    ADD
    PUSH 128
    PUSHL k
    PUSH 45000
    MUL
    PUSH 90
    CALLB get_disty
    ADD
    CALLP standing
    POP
    PUSHLADDR k
    INCPRE
    POP
    JMP .trees

.play:
    PUSH KEY_ESCAPE
    CALLB key
    JF .next
    PUSH "Bye."
    PUSH 0
    CALLB exit
.next:
    FRAME
    JMP .play
end

; The camera: turns 1.5 degrees a frame, 4.5 with an arrow key held.
process turner(pos_x, pos_y, rotation)
    private step
.frame:
    PUSHLADDR step
    PUSH 1500
    ASSIGNPOP
    PUSH KEY_LEFT
    CALLB key
    JF .right
    PUSHLADDR step
    PUSH 4500
    ASSIGNPOP
.right:
    PUSH KEY_RIGHT
    CALLB key
    JF .turn
    PUSHLADDR step
    PUSH -4500
    ASSIGNPOP
.turn:
    PUSHLADDR rotation
    PUSHL step
    ADDSET
    POP
    FRAME
    JMP .frame
end

; Something standing on the floor.
process standing(graphic, pos_x, pos_y)
    PUSHLADDR coord_space
    PUSH 2
    ASSIGNPOP
    PUSHLADDR scale             ; three times the height of 1000 units
    PUSH 300
    ASSIGNPOP
.frame:
    FRAME
    JMP .frame
end

; The pictures: floor squares, grass tufts, a tree, sky bands.
function paint()
    private i, j
    PUSHLADDR j
    PUSH 0
    ASSIGNPOP
.rows:
    PUSHL j
    PUSH 8
    LT
    JF .grass
    PUSHLADDR i
    PUSH 0
    ASSIGNPOP
.squares:
    PUSHL i
    PUSH 8
    LT
    JF .next_row
    PUSHL i
    PUSHL j
    ADD
    PUSH 2
    REM
    JF .skip
    PUSHG floor                 ; fill(floor, i * 32, j * 32, 32, 32, 11)
    PUSHL i
    PUSH 32
    MUL
    PUSHL j
    PUSH 32
    MUL
    PUSH2 32, 32
    PUSH 11
    CALLP fill
    POP
.skip:
    PUSHLADDR i
    INCPRE
    POP
    JMP .squares
.next_row:
    PUSHLADDR j
    INCPRE
    POP
    JMP .rows
.grass:
    PUSHG grass
    PUSH2 3, 4
    PUSH2 2, 5
    PUSH 39
    CALLP fill
    POP
    PUSHG grass
    PUSH2 11, 9
    PUSH2 2, 4
    PUSH 34
    CALLP fill
    POP
    PUSHG tree                  ; leaves, then the trunk
    PUSH2 0, 0
    PUSH2 10, 18
    PUSH 41
    CALLP fill
    POP
    PUSHG tree
    PUSH2 4, 18
    PUSH2 2, 10
    PUSH 116
    CALLP fill
    POP
    PUSHLADDR j
    PUSH 0
    ASSIGNPOP
.sky:
    PUSHL j
    PUSH 7
    LT
    JF .done
    PUSHG sky                   ; bands growing lighter towards the horizon
    PUSH 0
    PUSHL j
    PUSH 10
    MUL
    PUSH2 320, 10
    PUSH 53
    PUSHL j
    PUSH 2
    QUOT
    ADD
    CALLP fill
    POP
    PUSHLADDR j
    INCPRE
    POP
    JMP .sky
.done:
    PUSH 0
    RETV
end

; fill(graph, x0, y0, w, h, colour): a rectangle of a file-0 graph.
function fill(g, x0, y0, w, h, c)
    private g, x0, y0, w, h, c, x, y
    PUSHLADDR y
    PUSH 0
    ASSIGNPOP
.rows:
    PUSHL y
    PUSHL h
    LT
    JF .done
    PUSHLADDR x
    PUSH 0
    ASSIGNPOP
.cols:
    PUSHL x
    PUSHL w
    LT
    JF .next
    PUSH 0
    PUSHL g
    PUSHL x0
    PUSHL x
    ADD
    PUSHL y0
    PUSHL y
    ADD
    PUSHL c
    CALLB map_put_pixel
    POP
    PUSHLADDR x
    INCPRE
    POP
    JMP .cols
.next:
    PUSHLADDR y
    INCPRE
    POP
    JMP .rows
.done:
    PUSH 0
    RETV
end
