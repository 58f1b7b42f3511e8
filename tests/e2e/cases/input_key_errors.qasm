; key() of a code outside 1..127 raises error 101.
; stdout-has: SDL KEY INIT
; stdout: Error 101 (key) The key code must be between 1 and 127. [input_key_errors.qasm:7, program main]
; stdout:
program main
    PUSH 128
    CALLB key
    RET
end
