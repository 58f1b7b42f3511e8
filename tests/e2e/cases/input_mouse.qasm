; Mouse motion sets the pointer position, clamped to the screen (320x200)
; at the next readmouse; buttons 1 to 3 set the record, the wheel (4)
; changes nothing. The right button is clicked within the frame: the game
; still sees it held in that frame. Status: (pos_x - 300) + pos_y
; + 10 * left + 20 * right = (319 - 300) + 50 + 10 + 20 = 99.
; events: 1 mousemove 5000 50
; events: 1 mousedown 1
; events: 1 mousedown 3
; events: 1 mouseup 3
; events: 1 mousedown 4
; status: 99
; stdout-has: SDL KEY INIT
; stdout:
program main
    PUSH 0
    PUSHG mouse.pos_x
    SUBI 300
    PUSHG mouse.pos_y
    ADD
    PUSHG mouse.left_button
    MULI 10
    ADD
    PUSHG mouse.right_button
    MULI 20
    ADD
    CALLB exit
end
