; Processes run by priority, ties in slot order; each appends its letter.
; Frame 1: callees run nested in main (b, c, d), then main (a).
; Frame 2: c (priority 10), b and d (5, slot order), a (0).
; status: 0
; stdout: bcdacbda
string log[40]

program main
    CALLP letter_b
    POP
    CALLP letter_c
    POP
    CALLP letter_d
    POP
    PUSH log
    PUSH 'a'
    SCAT
    POP
    FRAME
    PUSH log
    PUSH 'a'
    SCAT
    POP
    PUSH log
    PUSH 0
    CALLB exit
end

process letter_b
    PUSHLADDR priority
    PUSH 5
    ASSIGNPOP
.loop:
    PUSH log
    PUSH 'b'
    SCAT
    POP
    FRAME
    JMP .loop
end

process letter_c
    PUSHLADDR priority
    PUSH 10
    ASSIGNPOP
.loop:
    PUSH log
    PUSH 'c'
    SCAT
    POP
    FRAME
    JMP .loop
end

process letter_d
    PUSHLADDR priority
    PUSH 5
    ASSIGNPOP
.loop:
    PUSH log
    PUSH 'd'
    SCAT
    POP
    FRAME
    JMP .loop
end
