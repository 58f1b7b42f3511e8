; A map file that is nowhere: error 143 names the built-in, ends the game.
; stdout: Error 143 (load_map/pcx) The map file was not found.
; stdout:
program main
    PUSH "nowhere.map"
    CALLB load_map
    RET
end
