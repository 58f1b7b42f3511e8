; Words the game can write at the ends of the 32-bit range wrap like the
; game's own arithmetic: PARAMS 0x80000000 sets the parameter cursor to
; sp - n + 1 modulo 2^32; a call from a process at function_depth INT_MAX
; gives the function INT_MIN; FRAMEP on frame_percent INT_MAX wraps to a
; negative sum (the process is not marked done and runs on in the same
; frame); a timer at INT_MAX wraps when the next frame adds the 4
; hundredths that passed. The results are joined into the exit message.
; status: 0
; stdout: -2147483647 -2147483648 -2147483648 -2147483645
string out[80]
global got_depth
program main
    PARAMS 0x80000000
    PUSH out
    PUSHL param_cursor
    CALLB itoa
    SCOPY
    POP
    PUSH out
    PUSH ' '
    SCAT
    POP
    ; function_depth
    PUSHLADDR function_depth
    PUSH 0x7FFFFFFF
    ASSIGNPOP
    CALLP depth_of_call
    POP
    PUSH out
    PUSHG got_depth
    CALLB itoa
    SCAT
    POP
    PUSH out
    PUSH ' '
    SCAT
    POP
    PUSHLADDR function_depth
    PUSH 0
    ASSIGNPOP
    ; frame_percent
    PUSHLADDR frame_percent
    PUSH 0x7FFFFFFF
    ASSIGNPOP
    PUSH 1
    FRAMEP
    PUSH out
    PUSHL frame_percent
    CALLB itoa
    SCAT
    POP
    PUSH out
    PUSH ' '
    SCAT
    POP
    PUSHLADDR frame_percent
    PUSH 0
    ASSIGNPOP
    ; a timer
    PUSH timer
    PUSH 0x7FFFFFFF
    ASSIGNPOP
    FRAME
    PUSH out
    PUSHG timer
    CALLB itoa
    SCAT
    POP
    PUSH out
    PUSH 0
    CALLB exit
end

function depth_of_call
    PUSH got_depth
    PUSHL function_depth
    ASSIGNPOP
    RET
end
