; Three runners race for two seconds.
;
; The main program starts three runner processes with different speeds and
; priorities, then waits through a function that yields frame after frame
; and returns how many frames it waited (the main program sleeps
; meanwhile). Every frame the runners move, the highest priority first.
; At the end the main program finds the runners with get_id, stops them,
; writes a report and leaves with exit.

const RACE_FRAMES = 48          ; two seconds at 24 frames per second

global runner_kind              ; the runners' process type
global frames_waited
global best_x
string report[120]

program main
    private found

    PUSH runner_kind
    PUSH2 3, 1                  ; speed, priority
    CALLP runner                ; gives the new runner's id
    LOADI type_code
    ASSIGNPOP
    PUSH2 5, 3
    CALLP runner
    POP
    PUSH2 4, 2
    CALLP runner
    POP

    PUSH frames_waited
    PUSH RACE_FRAMES
    CALLP wait_frames           ; main sleeps until the function returns
    ASSIGNPOP

.scan:                          ; best_x = the largest pos_x of a runner
    PUSHLADDR found
    PUSHG runner_kind
    CALLB get_id
    ASSIGN
    JF .report                  ; ids are odd, 0 ends the scan
    PUSHL found
    LOADI pos_x
    PUSHG best_x
    GT
    JF .scan
    PUSH best_x
    PUSHL found
    LOADI pos_x
    ASSIGNPOP
    JMP .scan

.report:
    CALLBD let_me_alone
    PUSH report
    PUSH "The race is over after "
    SCOPY
    POP
    PUSHG frames_waited
    CALLP append_number
    POP
    PUSH report
    PUSH " frames; the furthest runner reached x = "
    SCAT
    POP
    PUSHG best_x
    CALLP append_number
    POP
    PUSH report
    PUSH '.'
    SCAT
    POP
    PUSH report
    PUSH 0
    CALLB exit
end

process runner(speed, priority)
    private speed
.loop:
    PUSHLADDR pos_x
    PUSHL speed
    ADDSET
    POP
    FRAME
    JMP .loop
end

; Yields n frames, then returns how many it waited.
function wait_frames(n)
    private n, waited
.loop:
    PUSHL waited
    PUSHL n
    LT
    JF .done
    FRAME
    PUSHLADDR waited
    INCPRE
    POP
    JMP .loop
.done:
    PUSHL waited
    RETV
end

; Appends the decimal digits of n (0 or more) to the report.
function append_number(n)
    private n
    PUSHL n
    PUSH 10
    GE
    JF .last
    PUSHL n
    QUOTI 10
    CALLP append_number
    POP
.last:
    PUSH report
    PUSHL n
    PUSH 10
    REM
    ADDI '0'
    SCAT
    POP
    RET
end
