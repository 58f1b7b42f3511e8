; A bad line in the scripted input is reported with its line number and
; the runtime does not start.
; events: 1 keydown a
; events: 2 keydown nosuchkey
; status: 26
; stdout-lacks: SDL KEY INIT
; stdout-has: events.txt:2: unknown key 'nosuchkey'
program main
    PUSH "started anyway"
    PUSH 1
    CALLB exit
end
