; A function that yields puts its caller to sleep; its RETV value becomes
; the value of the call when the caller resumes, a frame later.
; status: 42
; stdout:
global result

program main
    PUSH result
    PUSH 40
    CALLP add_two_later
    ASSIGNPOP
    PUSH 0
    PUSHG result
    CALLB exit
end

function add_two_later(value)
    private value
    FRAME
    PUSHL value
    ADDI 2
    RETV
end
