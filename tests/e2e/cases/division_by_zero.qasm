; Division by zero stops the game with a line naming the instruction.
; status: 26
; stdout: Error: Division by zero (QUOT at word 1605). [division_by_zero.qasm:7, program main]
program main
    PUSH 1
    PUSH 0
    QUOT
    RET
end
