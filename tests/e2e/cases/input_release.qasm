; Left and right control both light code 29; releasing either clears it.
; Releasing any key clears the insert bit; bits of modifiers still held
; come back from the key-up event's mask. Status: key(29) * 100 + modifier_keys
; after frame 3 = 0 * 100 + 4 (control still held, from the mask).
; events: 1 keydown lctrl mod=lctrl
; events: 1 keydown rctrl mod=lctrl+rctrl
; events: 2 keydown insert mod=lctrl+rctrl
; events: 3 keyup rctrl mod=lctrl
; status: 4
; stdout-has: SDL KEY INIT
; stdout:
program main
    FRAME
    FRAME
    FRAME                       ; resumes in frame 4: events of frame 3 seen
    PUSH 0
    PUSH 29
    CALLB key
    MULI 100
    PUSHG modifier_keys
    ADD
    CALLB exit
end
