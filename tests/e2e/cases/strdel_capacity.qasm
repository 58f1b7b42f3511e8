; strdel tests the length its two steps really produce against the
; capacity. Removing more than the text holds and then padding is refused
; with error 140 (ignored here) and leaves the text and the word after the
; variable as they were; a pad that fits after the removal is made.
; status: 77
; stdout: abcdefghijklmno/   |
string s[15] = "abcdefghijklmno"
global after = 77
string out[63]
program main
    PUSH 140
    CALLBD ignore_error
    PUSH s
    PUSH -100
    PUSH 100
    CALLBD strdel
    PUSH s
    PUSH -100000000
    PUSH 100000000
    CALLBD strdel
    PUSH s
    PUSH 100000000
    PUSH -100000000
    CALLBD strdel
    PUSH out
    PUSH s
    CALLBD strcpy
    PUSH out
    PUSH '/'
    CALLBD strcat
    ; remove everything, then put three spaces in front
    PUSH s
    PUSH -3
    PUSH 100
    CALLBD strdel
    PUSH out
    PUSH s
    CALLBD strcat
    PUSH out
    PUSH '|'
    CALLBD strcat
    PUSH out
    PUSHG after
    CALLB exit
end
