; asin of a value outside -1000..1000 is run-time error 171; unignored it
; ends the game.
; stdout: Error 171 (asin) The argument must be between -1000 and 1000. [asin_out_of_range.qasm:7, program main]
; stdout:
program main
    PUSH 1001
    CALLB asin
    RET
end
