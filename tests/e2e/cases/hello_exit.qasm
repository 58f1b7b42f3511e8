; The exit built-in prints its message and ends with the game's status.
; status: 3
; stdout: Hello, world
program main
    PUSH "Hello, world"
    PUSH 3
    CALLB exit
end
