; Game arguments: the program file itself arrives as the first one.
; args: alpha beta
; status: 3
; stdout: beta
program main
    PUSHG args[2]
    PUSHG arg_count
    CALLB exit
end
