; Qorvane example: a two-layer scrolling world.
;
; A ball bounces around a 640x400 world of ground and ledges; the arrow
; keys push it. The scroll plane follows it: inside the dead zone (region
; 1, the middle of the screen) nothing moves, beyond it the plane catches
; up at 6 pixels a frame at most, and a ball leaving region 2 drags the
; plane along at once. The sky and hills behind move at half the
; foreground's speed (parallax ratio 200) and repeat; the foreground stops
; at the world's edges. Spinning coins live in the plane. Escape quits.
;
; Every picture is painted at start with fill(); no files are needed.

const KEY_ESCAPE = 1
const KEY_UP = 72
const KEY_LEFT = 75
const KEY_RIGHT = 77
const KEY_DOWN = 80
const WORLD_W = 640
const WORLD_H = 400

global front, back, ball, coin, player

program main
    private i
    PUSH front
    PUSH2 WORLD_W, WORLD_H
    PUSH3 0, 0, 0
    CALLB new_map
    ASSIGNPOP
    PUSH back
    PUSH2 320, 200
    PUSH3 0, 0, 0
    CALLB new_map
    ASSIGNPOP
    PUSH ball
    PUSH2 12, 12
    PUSH3 6, 6, 22
    CALLB new_map
    ASSIGNPOP
    PUSH coin
    PUSH2 8, 8
    PUSH3 4, 4, 73
    CALLB new_map
    ASSIGNPOP
    CALLP paint_world
    POP

    PUSH 1                      ; the dead zone
    PUSH2 130, 75
    PUSH2 60, 50
    CALLB define_region
    POP
    PUSH 2                      ; beyond it the speed limit applies
    PUSH2 30, 20
    PUSH2 260, 160
    CALLB define_region
    POP
    PUSH scroll.inner_region
    PUSH 1
    ASSIGNPOP
    PUSH scroll.outer_region
    PUSH 2
    ASSIGNPOP
    PUSH scroll.camera_speed
    PUSH 6
    ASSIGNPOP
    PUSH2 0, 0                  ; plane 0, file 0
    PUSHG front
    PUSHG back
    PUSH2 0, 12                 ; region 0 (the screen); the background repeats
    CALLB start_scroll
    POP

    PUSH player
    PUSHG ball
    PUSH2 80, 200
    CALLP runner
    ASSIGNPOP
    PUSH scroll.camera_id
    PUSHG player
    ASSIGNPOP

    PUSHLADDR i
    PUSH 0
    ASSIGNPOP
.coins:
    PUSHL i
    PUSH 16
    LT
    JF .play
    PUSHG coin
    PUSH2 20, 620
    CALLB rand
    PUSH2 20, 330
    CALLB rand
    CALLP spinner
    POP
    PUSHLADDR i
    INCPRE
    POP
    JMP .coins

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

; The ball: keeps its speed, bounces off the world's edges; the arrow
; keys change the speed by one a frame, up to 6.
process runner(graphic, pos_x, pos_y)
    private vx = 3, vy = 2
    PUSHLADDR coord_space
    PUSH 1
    ASSIGNPOP
.frame:
    PUSH KEY_RIGHT
    CALLB key
    JF .left
    PUSHL vx
    PUSH 6
    LT
    JF .left
    PUSHLADDR vx
    INCPRE
    POP
.left:
    PUSH KEY_LEFT
    CALLB key
    JF .down
    PUSHL vx
    PUSH -6
    GT
    JF .down
    PUSHLADDR vx
    DECPRE
    POP
.down:
    PUSH KEY_DOWN
    CALLB key
    JF .up
    PUSHL vy
    PUSH 6
    LT
    JF .up
    PUSHLADDR vy
    INCPRE
    POP
.up:
    PUSH KEY_UP
    CALLB key
    JF .move
    PUSHL vy
    PUSH -6
    GT
    JF .move
    PUSHLADDR vy
    DECPRE
    POP
.move:
    PUSHLADDR pos_x
    PUSHL vx
    ADDSET
    POP
    PUSHLADDR pos_y
    PUSHL vy
    ADDSET
    POP
    ; bounce: x in 6 .. WORLD_W - 7, y in 6 .. WORLD_H - 7
    PUSHL pos_x
    PUSH 6
    LT
    PUSHL pos_x
    PUSH WORLD_W - 7
    GT
    OR
    JF .vertical
    PUSHLADDR vx
    PUSHL vx
    NEG
    ASSIGNPOP
.vertical:
    PUSHL pos_y
    PUSH 6
    LT
    PUSHL pos_y
    PUSH WORLD_H - 7
    GT
    OR
    JF .done
    PUSHLADDR vy
    PUSHL vy
    NEG
    ASSIGNPOP
.done:
    FRAME
    JMP .frame
end

; A coin that turns where it stands.
process spinner(graphic, pos_x, pos_y)
    PUSHLADDR coord_space
    PUSH 1
    ASSIGNPOP
.frame:
    PUSHLADDR rotation
    PUSH 9000
    ADDSET
    POP
    FRAME
    JMP .frame
end

; The pictures: sky bands and hills behind; ground columns and ledges in
; front, over transparent air; a mark on the ball.
function paint_world()
    private k
    PUSHLADDR k
    PUSH 0
    ASSIGNPOP
.sky:
    PUSHL k
    PUSH 8
    LT
    JF .hills
    PUSHG back
    PUSH 0
    PUSHL k
    PUSH 25
    MUL
    PUSH2 320, 25
    PUSH 52
    PUSHL k
    ADD
    CALLP fill
    POP
    PUSHLADDR k
    INCPRE
    POP
    JMP .sky
.hills:
    PUSHLADDR k
    PUSH 0
    ASSIGNPOP
.hill:
    PUSHL k
    PUSH 10
    LT
    JF .ground
    PUSHG back                  ; fill(back, k * 32, 200 - h, 30, h, 35) with h = 40 + k * 23 % 70
    PUSHL k
    PUSH 32
    MUL
    PUSH 160
    PUSHL k
    PUSH 23
    MUL
    PUSH 70
    REM
    SUB
    PUSH 30
    PUSH 40
    PUSHL k
    PUSH 23
    MUL
    PUSH 70
    REM
    ADD
    PUSH 35
    CALLP fill
    POP
    PUSHLADDR k
    INCPRE
    POP
    JMP .hill
.ground:
    PUSHLADDR k
    PUSH 0
    ASSIGNPOP
.column:
    PUSHL k
    PUSH 40
    LT
    JF .ledges
    PUSHG front                 ; fill(front, k * 16, 340 - k * 37 % 70, 16, 60 + k * 37 % 70, 114 + k % 2)
    PUSHL k
    PUSH 16
    MUL
    PUSH 340
    PUSHL k
    PUSH 37
    MUL
    PUSH 70
    REM
    SUB
    PUSH 16
    PUSH 60
    PUSHL k
    PUSH 37
    MUL
    PUSH 70
    REM
    ADD
    PUSH 114
    PUSHL k
    PUSH 2
    REM
    ADD
    CALLP fill
    POP
    PUSHLADDR k
    INCPRE
    POP
    JMP .column
.ledges:
    PUSHLADDR k
    PUSH 0
    ASSIGNPOP
.ledge:
    PUSHL k
    PUSH 14
    LT
    JF .ball
    PUSHG front                 ; fill(front, k * 97 % 580, 40 + k * 53 % 220, 56, 6, 42)
    PUSHL k
    PUSH 97
    MUL
    PUSH 580
    REM
    PUSH 40
    PUSHL k
    PUSH 53
    MUL
    PUSH 220
    REM
    ADD
    PUSH2 56, 6
    PUSH 42
    CALLP fill
    POP
    PUSHLADDR k
    INCPRE
    POP
    JMP .ledge
.ball:
    PUSHG ball
    PUSH2 2, 2
    PUSH2 4, 4
    PUSH 79
    CALLP fill
    POP
    PUSHG coin
    PUSH2 0, 3
    PUSH2 8, 2
    PUSH 68
    CALLP fill
    POP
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
