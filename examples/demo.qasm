; Qorvane demo: steer the ship with the arrow keys, shoot the falling rocks
; with the space bar, quit with Escape or by closing the window.
;
; The main program loads the pictures, puts the star field on the
; background, shows the mouse pointer, fades in and sends a rock every
; half second. The ship, its shots and the rocks are processes: the ship
; runs first (highest priority), each shot asks collision for a rock its
; pixels touch, and a hit kills the rock with signal and adds to the score
; kept in a global. The score stays on the screen with write_int, under a
; title in a font qorfont made from DejaVu Sans Bold at build time
; (title.fnt); at the end the title font says "GAME OVER". A shot sounds as
; it leaves the ship, a hit explodes at a random pitch, and a song loops
; behind it all (without an audio device the sounds load as -1 and play
; nothing).

const KEY_ESCAPE = 1
const KEY_SPACE = 57
const KEY_UP = 72
const KEY_LEFT = 75
const KEY_RIGHT = 77
const KEY_DOWN = 80

const BACKGROUND = 1            ; graph codes in demo.fpg
const SHIP = 2
const ROCK = 3
const SHOT = 4
const POINTER = 5

global file                     ; the demo's graphic file
global score
global rock_kind                ; process type of the rocks
global title_font
global shot_sound, boom_sound  ; sound codes
global music                    ; song code
string report[80]

program main
    private timer_next

    PUSH file
    PUSH "demo.fpg"
    CALLB load_fpg
    ASSIGNPOP
    PUSH restore_mode           ; the star field is restored whole each frame
    PUSH 1
    ASSIGNPOP
    PUSHG file
    PUSH BACKGROUND
    CALLBD put_screen
    PUSH title_font
    PUSH "title.fnt"
    CALLB load_fnt
    ASSIGNPOP
    PUSHG title_font            ; the title, top centre
    PUSH2 160, 2
    PUSH 1
    PUSH "Qorvane"
    CALLB write
    POP
    PUSH2 0, 4                  ; the score, read afresh every frame
    PUSH2 4, 0
    PUSH "SCORE"
    CALLB write
    POP
    PUSH2 0, 40
    PUSH2 4, 0
    PUSH score
    CALLB write_int
    POP
    PUSH mouse.graphic_file
    PUSHG file
    ASSIGNPOP
    PUSH mouse.graphic
    PUSH POINTER
    ASSIGNPOP
    CALLBD fade_on
    PUSH shot_sound
    PUSH2 "shot.wav", 0
    CALLB load_pcm
    ASSIGNPOP
    PUSH boom_sound
    PUSH2 "boom.wav", 0
    CALLB load_pcm
    ASSIGNPOP
    PUSH music
    PUSH2 "song.ogg", 1
    CALLB load_song
    ASSIGN
    CALLBD song

    CALLP ship
    POP
    PUSH rock_kind              ; a first rock tells us the rocks' type
    PUSH2 160, -20
    CALLP rock
    LOADI type_code
    ASSIGNPOP

.loop:
    PUSHLADDR timer_next        ; a rock every 12 frames
    INCPRE
    PUSH 12
    GE
    JF .keys
    PUSHLADDR timer_next
    PUSH 0
    ASSIGNPOP
    PUSH2 8, 312
    CALLB rand
    PUSH -16
    CALLP rock
    POP
.keys:
    PUSH KEY_ESCAPE
    CALLB key
    JF .next
    JMP .quit
.next:
    FRAME
    JMP .loop

.quit:
    CALLBD let_me_alone
    PUSHG title_font
    PUSH2 160, 100
    PUSH 4
    PUSH "GAME OVER"
    CALLB write
    POP
    PUSHLADDR timer_next        ; shown for a second before the fade
    PUSH 0
    ASSIGNPOP
.over:
    FRAME
    PUSHLADDR timer_next
    INCPRE
    PUSH 24
    GE
    JF .over
    CALLBD fade_off
.dark:                          ; wait for the fade to end
    FRAME
    PUSHG fading
    PUSH 0
    EQ
    JF .dark
    PUSH report
    PUSH "Game over. Your score: "
    SCOPY
    POP
    PUSH report
    PUSHG score
    CALLB itoa
    SCAT
    POP
    PUSH report
    PUSH 0
    CALLB exit
end

process ship
    private cooldown

    PUSHLADDR graphic_file
    PUSHG file
    ASSIGNPOP
    PUSHLADDR graphic
    PUSH SHIP
    ASSIGNPOP
    PUSHLADDR pos_x
    PUSH 160
    ASSIGNPOP
    PUSHLADDR pos_y
    PUSH 180
    ASSIGNPOP
    PUSHLADDR priority
    PUSH 10
    ASSIGNPOP
.loop:
    PUSH KEY_LEFT
    CALLB key
    JF .right
    PUSHLADDR pos_x
    PUSH 4
    SUBSET
    POP
.right:
    PUSH KEY_RIGHT
    CALLB key
    JF .up
    PUSHLADDR pos_x
    PUSH 4
    ADDSET
    POP
.up:
    PUSH KEY_UP
    CALLB key
    JF .down
    PUSHLADDR pos_y
    PUSH 3
    SUBSET
    POP
.down:
    PUSH KEY_DOWN
    CALLB key
    JF .fire
    PUSHLADDR pos_y
    PUSH 3
    ADDSET
    POP
.fire:
    PUSHL cooldown              ; one shot every 6 frames at most
    PUSH 0
    GT
    JF .trigger
    PUSHLADDR cooldown
    DECPRE
    POP
    JMP .frame
.trigger:
    PUSH KEY_SPACE
    CALLB key
    JF .frame
    PUSHL pos_x
    PUSHL pos_y
    SUBI 10
    CALLP shot
    POP
    PUSHG shot_sound
    PUSH2 160, 256
    CALLBD sound
    PUSHLADDR cooldown
    PUSH 6
    ASSIGNPOP
.frame:
    FRAME
    JMP .loop
end

process shot(pos_x, pos_y)
    private target

    PUSHLADDR graphic_file
    PUSHG file
    ASSIGNPOP
    PUSHLADDR graphic
    PUSH SHOT
    ASSIGNPOP
.loop:
    PUSHLADDR pos_y
    PUSH 8
    SUBSET
    PUSH -8
    LT
    JF .scan
    RET                         ; out of the screen
.scan:                          ; does the shot touch a rock?
    PUSHLADDR target
    PUSHG rock_kind
    CALLB collision
    ASSIGN
    JF .frame
    PUSHL target
    PUSH 0
    CALLBD signal
    PUSHG boom_sound            ; the explosion, at a random pitch
    PUSH 300
    PUSH2 150, 420
    CALLB rand
    CALLBD sound
    PUSH score
    PUSH 10
    ADDSET
    POP
    RET
.frame:
    FRAME
    JMP .loop
end

process rock(pos_x, pos_y)
    private spin

    PUSHLADDR graphic_file
    PUSHG file
    ASSIGNPOP
    PUSHLADDR graphic
    PUSH ROCK
    ASSIGNPOP
    PUSHLADDR spin
    PUSH2 -9000, 9000
    CALLB rand
    ASSIGNPOP
    PUSHLADDR scale             ; rocks of many sizes
    PUSH2 60, 150
    CALLB rand
    ASSIGNPOP
.loop:
    PUSHLADDR rotation
    PUSHL spin
    ADDSET
    POP
    PUSHLADDR pos_y
    PUSH 2
    ADDSET
    PUSH 216
    GT
    JF .frame
    RET                         ; fell past the bottom
.frame:
    FRAME
    JMP .loop
end
