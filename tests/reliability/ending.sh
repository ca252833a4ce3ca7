#!/usr/bin/env bash
# Ways of ending the real saver on a virtual display: a click, SIGTERM, SIGINT and the window
# being asked to close each end it with exit code 0 within a second (the time from the action to
# the exit is printed); a storm of key presses and pointer motion changes nothing.
# Usage: ending.sh BUILD_DIR CLOSE_WINDOW_PROGRAM
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../e2e/lib.sh"
build=$1
close_window=$2
work=$(mktemp -d)
CLEANUP+=("rm -rf '$work'")

StartXvfb 1920x1080 || exit 1
dir=$(SaverFolder "$build" samples)

for action in click SIGTERM SIGINT close; do
    # A shell starts background commands with SIGINT ignored, and the saver, like any program,
    # keeps a signal ignored that it inherits so; a terminal or a host starts it with the default.
    env --default-signal=INT "$dir/sorvane" 2>"$work/err" &
    pid=$!
    Check "$action: rain first" WaitGreen "$work/shot.png" 10
    window=$(xdotool search --name '^Form1$' | head -n 1)
    case $action in
    click) xdotool click 1 ;;
    SIGTERM) kill -TERM $pid ;;
    SIGINT) kill -INT $pid ;;
    close) "$close_window" "$window" ;;
    esac
    TimedExit $pid
    [ "$CODE" = running ] && kill -KILL $pid
    echo "$action: ended after $MS ms"
    Check "$action: exit code 0 within a second (exit $CODE after $MS ms)" \
        eval '[ "$CODE" = 0 ] && [ "$MS" -lt 1000 ]'
    Check "$action: no sanitizer report" NoSanitizerReport
done

# Hundreds of key presses and pointer moves, then a click still ends it cleanly.
"$dir/sorvane" 2>"$work/err" &
pid=$!
Check "storm: rain first" WaitGreen "$work/shot.png" 10
keys=()
for _ in $(seq 100); do keys+=(a space Return Escape q); done
moves=()
for step in $(seq 300); do moves+=(mousemove $((step * 6 % 1900)) $((step * 7 % 1060))); done
xdotool key --delay 0 "${keys[@]}"
xdotool "${moves[@]}"
# That nothing ends it can only be seen over a stretch of time: the frames it goes on drawing
# after the storm show that it has read the storm and carried on.
Check "500 key presses and 300 pointer moves: still running, drawing on" DrawsOn $pid "$work/storm" 10
xdotool click 1
WaitExit $pid 2
[ "$CODE" = running ] && kill $pid
Check "after the storm a click ends it with exit code 0 (got $CODE)" [ "$CODE" = 0 ]
Check "storm: no sanitizer report" NoSanitizerReport

Summary
