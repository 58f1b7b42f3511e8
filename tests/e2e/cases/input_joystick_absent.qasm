; With no joystick both built-ins answer 0; joystick_active is 0; an axis
; outside 0..3 raises error 134 (ignored here, so the result 0 shows).
; status: 0
; stdout-has: SDL KEY INIT
; stdout:
program main
    PUSH 134
    CALLBD ignore_error
    PUSH 0
    PUSH 0
    CALLB get_joy_button
    PUSH 1
    CALLB get_joy_position
    ADD
    PUSH -1
    CALLB get_joy_position
    ADD
    PUSHG joystick_active
    ADD
    CALLB exit
end
