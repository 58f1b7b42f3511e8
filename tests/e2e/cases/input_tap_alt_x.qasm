; Alt+X tapped within one frame ends the game after that frame.
; events: 2 keydown lalt mod=lalt
; events: 2 keydown x mod=lalt char=120
; events: 2 keyup x mod=lalt
; events: 2 keyup lalt
; status: 26
; stdout-lacks: still running
program main
    FRAME
    FRAME
    PUSH "still running"
    PUSH 1
    CALLB exit
end
