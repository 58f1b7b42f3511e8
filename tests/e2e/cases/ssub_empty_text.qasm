; Cutting characters off an empty text, and joining two empty texts, give
; empty texts in the temporary slots (the exit message is an empty line).
; status: 3
; stdout:
string empty[7]
program main
    PUSH empty
    PUSH 1
    SSUB
    PUSH empty
    SADD
    PUSH 3
    CALLB exit
end
