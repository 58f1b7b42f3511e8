; Path finding: a walker goes wherever you click, around the walls.
;
; The level is an obstacle map of 32 x 20 cells of ten screen pixels
; (a map made with new_map, its walls set with map_put_pixel); each wall
; cell is also put on the background. A left click asks path_find for a
; route from the walker to the pointer; the walker then follows the way
; points, and the route is shown as lines made with draw. A click on a
; wall sends the walker next to it. Escape ends the game and reports
; where the walker stands.

const KEY_ESCAPE = 1
const TILE = 10                 ; screen pixels per cell side
const CELLS_X = 32
const CELLS_Y = 20
const WALL = 1                  ; any value but 0 blocks a cell
const WALL_COLOUR = 7             ; grey
const WALKER_COLOUR = 41          ; green in the default palette
const ROUTE_COLOUR = 22           ; red
const POINTER_COLOUR = 15         ; white
const ROUTE_WORDS = 64          ; room for 32 way points
const SPEED = 4                 ; pixels per frame along each axis
const BY_COST = 1               ; path_find mode: cheapest route first

global level                    ; the obstacle map (file 0)
global brick                    ; the picture of one wall cell
global walker_id
global route[ROUTE_WORDS]       ; way points: x, y, x, y, ...
global points                   ; way points in route
global next_point               ; the one being walked to
global routes                   ; routes found so far
global pressed                  ; the left button was down last frame
string report[80]

; Walls as cell rectangles x0, y0, x1, y1 (corners included); -1 ends.
global walls[13] = 8, 0, 8, 13, 16, 6, 16, 19, 24, 0, 24, 13, -1

program main
    private i

    PUSH restore_mode           ; the background is restored whole
    PUSH 1
    ASSIGNPOP
    PUSH level
    PUSH2 CELLS_X, CELLS_Y
    PUSH2 0, 0
    PUSH 0                      ; every cell free
    CALLB new_map
    ASSIGNPOP
    PUSH brick
    PUSH2 TILE, TILE
    PUSH2 TILE / 2, TILE / 2
    PUSH WALL_COLOUR
    CALLB new_map
    ASSIGNPOP

.walls:                         ; wall(walls[i] .. walls[i + 3]) until -1
    PUSH walls
    PUSHL i
    INDEX
    PUSH -1
    EQ
    JF .wall
    JMP .walls_done
.wall:
    PUSH walls
    PUSHL i
    INDEX
    PUSH walls + 1
    PUSHL i
    INDEX
    PUSH walls + 2
    PUSHL i
    INDEX
    PUSH walls + 3
    PUSHL i
    INDEX
    CALLP wall
    POP
    PUSHLADDR i
    PUSH 4
    ADDSET
    POP
    JMP .walls
.walls_done:

    PUSH mouse.graphic          ; a small square for the pointer
    PUSH2 5, 5
    PUSH2 2, 2
    PUSH POINTER_COLOUR
    CALLB new_map
    ASSIGNPOP

    PUSH walker_id
    PUSH2 35, 105
    CALLP walker
    ASSIGNPOP

.loop:
    PUSH KEY_ESCAPE
    CALLB key
    JF .wait
    JMP .quit
.wait:
    FRAME
    JMP .loop

.quit:                          ; "The walker stands at X,Y; routes found: N."
    PUSH report
    PUSH "The walker stands at "
    SCOPY
    POP
    PUSHG walker_id
    LOADI pos_x
    CALLP append_number
    POP
    PUSH report
    PUSH ','
    SCAT
    POP
    PUSHG walker_id
    LOADI pos_y
    CALLP append_number
    POP
    PUSH report
    PUSH "; routes found: "
    SCAT
    POP
    PUSHG routes
    CALLP append_number
    POP
    PUSH report
    PUSH '.'
    SCAT
    POP
    PUSH report
    PUSH 0
    CALLB exit
end

; Blocks the cells x0..x1, y0..y1 of the level and puts a brick on the
; background over each.
function wall(x0, y0, x1, y1)
    private x0, y0, x1, y1, x, y
    PUSHLADDR y
    PUSHL y0
    ASSIGNPOP
.row:
    PUSHL y
    PUSHL y1
    LE
    JF .done
    PUSHLADDR x
    PUSHL x0
    ASSIGNPOP
.cell:
    PUSHL x
    PUSHL x1
    LE
    JF .next_row
    PUSH 0
    PUSHG level
    PUSHL x
    PUSHL y
    PUSH WALL
    CALLBD map_put_pixel
    PUSH 0
    PUSHG brick
    PUSHL x
    MULI TILE
    ADDI TILE / 2
    PUSHL y
    MULI TILE
    ADDI TILE / 2
    CALLBD put
    PUSHLADDR x
    INCPRE
    POP
    JMP .cell
.next_row:
    PUSHLADDR y
    INCPRE
    POP
    JMP .row
.done:
    PUSH 0
    RETV
end

; The walker: asks for a route on every new left click and walks it.
process walker(pos_x, pos_y)
    private tx, ty
    PUSHLADDR graphic
    PUSH2 TILE - 2, TILE - 2
    PUSH2 (TILE - 2) / 2, (TILE - 2) / 2
    PUSH WALKER_COLOUR
    CALLB new_map
    ASSIGNPOP
.loop:
    PUSHG mouse.left_button
    JF .released
    PUSHG pressed
    JF .click                   ; down now, up last frame: a click
    JMP .move
.click:
    PUSH pressed
    PUSH 1
    ASSIGNPOP
    PUSH points                 ; points = path_find(...)
    PUSH BY_COST
    PUSH 0
    PUSHG level
    PUSH TILE
    PUSHG mouse.pos_x
    PUSHG mouse.pos_y
    PUSH route
    PUSH ROUTE_WORDS
    CALLB path_find
    ASSIGNPOP
    PUSH next_point
    PUSH 0
    ASSIGNPOP
    PUSHG points
    PUSH 0
    GT
    JF .move                    ; no route: stay (truth is bit 0, so compare)
    PUSH routes
    INCPRE
    POP
    CALLP show_route
    POP
    JMP .move
.released:
    PUSH pressed
    PUSH 0
    ASSIGNPOP
.move:                          ; toward route[next_point], SPEED a frame
    PUSHG next_point
    PUSHG points
    LT
    JF .rest
    PUSHLADDR tx
    PUSH route
    PUSHG next_point
    MULI 2
    INDEX
    ASSIGNPOP
    PUSHLADDR ty
    PUSH route + 1
    PUSHG next_point
    MULI 2
    INDEX
    ASSIGNPOP
    PUSHLADDR pos_x
    PUSHL tx
    PUSHL pos_x
    SUB
    CALLP clamp_step
    ADDSET
    POP
    PUSHLADDR pos_y
    PUSHL ty
    PUSHL pos_y
    SUB
    CALLP clamp_step
    ADDSET
    POP
    PUSHL pos_x                 ; there: on to the next way point
    PUSHL tx
    EQ
    PUSHL pos_y
    PUSHL ty
    EQ
    AND
    JF .rest
    PUSH next_point
    INCPRE
    POP
.rest:
    FRAME
    JMP .loop
end

; The route as lines from the walker through every way point.
function show_route()
    private k, x, y
    PUSH -1                     ; the last route's lines go
    CALLBD delete_draw
    PUSHLADDR x
    PUSHG walker_id
    LOADI pos_x
    ASSIGNPOP
    PUSHLADDR y
    PUSHG walker_id
    LOADI pos_y
    ASSIGNPOP
.segment:
    PUSHL k
    PUSHG points
    LT
    JF .done
    PUSH 1                      ; a line
    PUSH ROUTE_COLOUR
    PUSH 15                     ; opaque
    PUSH 0                      ; region 0, the whole screen
    PUSHL x
    PUSHL y
    PUSH route
    PUSHL k
    MULI 2
    INDEX
    PUSH route + 1
    PUSHL k
    MULI 2
    INDEX
    CALLBD draw
    PUSHLADDR x
    PUSH route
    PUSHL k
    MULI 2
    INDEX
    ASSIGNPOP
    PUSHLADDR y
    PUSH route + 1
    PUSHL k
    MULI 2
    INDEX
    ASSIGNPOP
    PUSHLADDR k
    INCPRE
    POP
    JMP .segment
.done:
    PUSH 0
    RETV
end

; d limited to -SPEED..SPEED.
function clamp_step(d)
    private d
    PUSHL d
    PUSH SPEED
    GT
    JF .not_above
    PUSH SPEED
    RETV
.not_above:
    PUSHL d
    PUSH -SPEED
    LT
    JF .inside
    PUSH -SPEED
    RETV
.inside:
    PUSHL d
    RETV
end

; Appends the decimal digits of n (0 or more) to the report.
function append_number(n)
    private n
    PUSHL n
    PUSH 10
    GE
    JF .last
    PUSHL n
    QUOTI 10
    CALLP append_number
    POP
.last:
    PUSH report
    PUSHL n
    PUSH 10
    REM
    ADDI '0'
    SCAT
    POP
    RET
end
