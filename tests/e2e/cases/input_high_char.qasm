; A character above 127 leaves the hardware scan code in last_char.
; events: 2 keydown e char=233 scancode=18
; status: 18
; stdout:
program main
    FRAME
    PUSH 0
    PUSHG last_char
    CALLB exit
end
