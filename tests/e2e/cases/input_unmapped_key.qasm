; A key without a game code (keypad 5) sets last_key to 0 and lights
; kbdFLAGS[0]; an arrow key (right, code 77) leaves last_char 0 even with
; a scan code. Both arrive in frame 2, the arrow last: status =
; last_key + last_char = 77 + 0.
; events: 2 keydown kp5 char=53 scancode=76
; events: 2 keydown right scancode=77
; status: 77
; stdout-has: SDL KEY INIT
; stdout:
program main
    FRAME
    PUSH 0
    PUSHG last_key
    PUSHG last_char
    ADD
    CALLB exit
end
