; A key or button pressed and released within one frame is seen held in
; exactly that frame; a key held over frames is seen as long as before.
; 'a' (code 30) tapped in frame 2; 'b' (48) held from frame 3 to 5; the left
; button clicked in frame 4; 'c' (46) tapped twice in frame 5, seen once.
; The game counts the frames 2 to 7 in which each is down.
; Status (each count below 4): na + 4 * nb + 16 * nm + 64 * nc
; = 1 + 8 + 16 + 64 = 89.
; events: 2 keydown a char=97
; events: 2 keyup a
; events: 3 keydown b char=98
; events: 5 keyup b
; events: 4 mousedown 1
; events: 4 mouseup 1
; events: 5 keydown c char=99
; events: 5 keyup c
; events: 5 keydown c char=99
; events: 5 keyup c
; status: 89
; stdout:
global f, na, nb, nm, nc
program main
.loop:
    FRAME
    PUSH na
    PUSHG na
    PUSH 30
    CALLB key
    ADD
    ASSIGNPOP
    PUSH nb
    PUSHG nb
    PUSH 48
    CALLB key
    ADD
    ASSIGNPOP
    PUSH nm
    PUSHG nm
    PUSHG mouse.left_button
    ADD
    ASSIGNPOP
    PUSH nc
    PUSHG nc
    PUSH 46
    CALLB key
    ADD
    ASSIGNPOP
    PUSH f
    INCPRE
    PUSH 6
    GE
    JF .loop
    PUSH 0
    PUSHG na
    PUSHG nb
    MULI 4
    ADD
    PUSHG nm
    MULI 16
    ADD
    PUSHG nc
    MULI 64
    ADD
    CALLB exit
end
