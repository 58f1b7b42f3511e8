; fade(0, 0, 0, INT_MIN): the speed's magnitude taken to 16 bits is 0, so
; the fade stands still like one at speed 0 and `fading` stays 1.
; status: 0
; stdout: 1
program main
    PUSH2 0, 0
    PUSH2 0, 0x80000000
    CALLBD fade
    FRAME
    FRAME
    FRAME
    PUSHG fading
    CALLB itoa
    PUSH 0
    CALLB exit
end
