; Appending beyond a string variable's capacity is run-time error 140.
; stdout: Error 140 (strcat) The string is longer than its destination can hold. [string_overflow.qasm:11, program main]
; stdout:
string small[3] = "ab"
program main
    PUSH small
    PUSH "c"
    CALLBD strcat
    PUSH small
    PUSH "de"
    CALLBD strcat
    PUSH small
    PUSH 3
    CALLB exit
end
