; Drops: three drops fall from random places at the top of the screen
; while a paddle at the bottom moves with the arrow keys. The game ends
; after 100 frames.
const LEFT = 75                   ; key codes of the arrow keys
const RIGHT = 77
global keys[2] = LEFT, RIGHT
global steps[2] = -4, 4           ; how far each key moves the paddle
global frames = 0

program main
    private i = 0
.spawn:                           ; three drops, each at x = rand(0, 319)
    PUSHL i
    PUSH 3
    LT
    JF .play
    PUSH 0
    PUSH 319
    CALLB rand
    CALLP drop
    POP
    PUSHLADDR i
    INCPRE
    POP
    JMP .spawn
.play:
    PUSH 160
    CALLP paddle
    POP
.count:                           ; 100 frames, then the end
    PUSH frames
    INCPRE
    PUSH 100
    LT
    JF .over
    FRAME
    JMP .count
.over:
    PUSH "Game over"
    PUSH 0
    CALLB exit
end

process drop(pos_x)
.fall:
    PUSHLADDR pos_y               ; pos_y += 2
    PUSH 2
    ADDSET
    POP
    FRAME
    JMP .fall
end

process paddle(pos_x)
    private k
.frame:
    PUSHLADDR k                   ; for k = 0 to 1
    PUSH 0
    ASSIGNPOP
.keys:
    PUSHL k
    PUSH 2
    LT
    JF .done
    PUSH keys                     ;     if key(keys[k]): pos_x += steps[k]
    PUSHL k
    INDEX
    CALLB key
    JF .next
    PUSHLADDR pos_x
    PUSH steps
    PUSHL k
    INDEX
    ADDSET
    POP
.next:
    PUSHLADDR k
    INCPRE
    POP
    JMP .keys
.done:
    FRAME
    JMP .frame
end
