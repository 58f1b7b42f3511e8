; A string variable built with strcpy, strcat and strdel holds an
; expression; calculate evaluates it and itoa gives the text that exit
; prints, with the value as the exit status.
; status: 17
; stdout: 17
string expr[15] = "old"
program main
    PUSH expr
    PUSH "  1<<4"
    CALLBD strcpy
    PUSH expr
    PUSH "|1  "
    CALLBD strcat
    PUSH expr
    PUSH 2
    PUSH 2
    CALLBD strdel
    PUSH expr
    CALLB calculate
    CALLB itoa
    PUSH expr
    CALLB calculate
    CALLB exit
end
