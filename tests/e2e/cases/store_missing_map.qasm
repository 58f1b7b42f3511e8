; A map file that is nowhere: error 143 names the built-in, ends the game.
; stdout: Error 143 (load_map/pcx) The map file was not found. [store_missing_map.qasm:6, program main]
; stdout:
program main
    PUSH "nowhere.map"
    CALLB load_map
    RET
end
