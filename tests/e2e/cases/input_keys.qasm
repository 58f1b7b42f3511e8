; Scripted key presses reach the key table, last_key and last_char.
; Frame 2: 'a' held (game code 30) with character 97; the game reports
; key(30) + last_key + last_char = 1 + 30 + 97 = 128 as its status.
; events: 2 keydown a char=97
; status: 128
; stdout-has: SDL KEY INIT
; stdout:
program main
    FRAME                       ; frame 1: nothing pressed yet
    PUSH 0
    PUSH 30
    CALLB key
    PUSHG last_key
    ADD
    PUSHG last_char
    ADD
    CALLB exit
end
