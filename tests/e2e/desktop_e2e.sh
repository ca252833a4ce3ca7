#!/usr/bin/env bash
# The Linux saver under a real window manager (openbox on a virtual display): the no-images message
# and the run-time error take the saver's window (named after their caption, Sorvane) in the lines
# worked out for them; Return, keypad Enter, Space, Escape, a click or closing the window dismiss
# them with exit codes 2 and 1, and another key does not; SIGTERM or SIGINT while one is up end
# everything, as SIGTERM does while the saver starts. On an 800 x 600 screen the message fits.
# Usage: desktop_e2e.sh BUILD_DIR CLOSE_WINDOW_PROGRAM MESSAGE_LINES_PROGRAM
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
build=$1
close_window=$2
message_lines=$3
work=$(mktemp -d)
CLEANUP+=("rm -rf '$work'")

StartXvfb 1920x1080 || exit 1
StartOpenbox || exit 1

# StartWithMessage WHAT: starts a saver whose folder is empty ("empty") or holds a bad image ("bad"),
# with SIGINT at its default, and waits for its message; sets PID and WINDOW ("ID W H X Y").
StartWithMessage() {
    local dir
    dir=$(SaverFolder "$build" empty)
    [ "$1" = bad ] && printf 'BM not really an image' >"$dir/SorvaneBMP/bad.bmp"
    SAVER_DIR=$dir
    env --default-signal=INT "$dir/sorvane" 2>"$work/err" &
    PID=$!
    WINDOW=$(WaitWindow Sorvane 10)
}

# EndsClean WHAT EXPECTED_CODE: the saver ends with the code, and leaves nothing. It is waited for
# up to 10 s: a limit that only tells a hang, not a speed to be met; the time it took is printed
# (the benchmarks measure speed).
EndsClean() {
    local what=$1 expected=$2
    TimedExit $PID 10
    [ "$CODE" = running ] && kill -KILL $PID
    Check "$what: exit code $expected (exit $CODE after $MS ms)" [ "$CODE" = "$expected" ]
    Check "$what: no window of the saver left ($(SaverWindows))" WaitNoSaverWindow 1
    Check "$what: no process of the saver left" eval '! pgrep -f "$SAVER_DIR/sorvane" >/dev/null'
    Check "$what: no sanitizer report" NoSanitizerReport
}

# The message shows on the saver's window, in its lines, and each of the four keys dismisses it.
for key in Return KP_Enter space Escape; do
    StartWithMessage empty
    Check "no images ($key): the window is named Sorvane ($WINDOW)" [ -n "$WINDOW" ]
    CheckMessageShot "no images ($key)" "$work/message.png" 1 "$(MessageText)"
    xdotool key $key
    EndsClean "no images, $key" 2
done
Check "no images: the message on stderr" grep -qF "No images found, please create folder" "$work/err"

# Another key does nothing: the message is still up afterwards, and a click answers it.
StartWithMessage empty
Poll 10 ShotMessageLines "$work/message.png" 1 "$(MessageText)"
xdotool key q
WaitExit $PID 1
Check "no images, q: the message is still up ($CODE)" [ "$CODE" = running ]
ClickOk ${WINDOW#* }
EndsClean "no images, a click" 2

StartWithMessage empty
"$close_window" "${WINDOW%% *}"
EndsClean "no images, the window closed by the window manager" 2

# A bad image: the run-time error on the screen and on stderr, exit code 1 once it is dismissed.
StartWithMessage bad
Poll 10 grep -q "run-time error" "$work/err"
Check "bad image: the error on stderr ($(cat "$work/err"))" \
    grep -q "run-time error: cannot load image .*bad.bmp: .*too short" "$work/err"
text="Run-time error: $(sed -n 's/^sorvane: run-time error: //p' "$work/err")"
CheckMessageShot "bad image" "$work/error.png" 1 "$text"
xdotool key Escape
EndsClean "bad image, Escape" 1

# Signals while a message is up end everything.
for signal in TERM INT; do
    StartWithMessage empty
    Check "SIG$signal: the message is up first" [ -n "$WINDOW" ]
    kill -$signal $PID
    EndsClean "SIG$signal while the no-images message is up" 2
done
StartWithMessage bad
kill -TERM $PID
EndsClean "SIGTERM while the run-time error is up" 1

# Under the window manager the rain covers the screen and a click ends it.
SAVER_DIR=$(SaverFolder "$build" samples)
"$SAVER_DIR/sorvane" 2>"$work/err" &
PID=$!
Check "rain under openbox: green on the whole screen's four quarters" \
    WaitGreen "$work/rain.png" 10 960x540+0+0 960x540+960+0 960x540+0+540 960x540+960+540
xdotool click 1
EndsClean "rain under openbox, a click" 0

# SIGTERM while the saver is still starting (opening its window, asking for full screen, loading
# its first image) ends it too; a signal that comes before its window is made (which is when
# it starts to catch them) kills it outright.
for delay in 0.02 0.1 0.2 0.4; do
    SAVER_DIR=$(SaverFolder "$build" samples)
    "$SAVER_DIR/sorvane" 2>"$work/err" &
    PID=$!
    sleep $delay
    kill -TERM $PID
    TimedExit $PID 10
    [ "$CODE" = running ] && kill -KILL $PID
    Check "SIGTERM $delay s after the start: ended (exit $CODE after $MS ms)" \
        eval '[ "$CODE" = 0 -o "$CODE" = 143 ]'
    Check "SIGTERM $delay s after the start: no window of the saver left ($(SaverWindows))" WaitNoSaverWindow 1
done

# An 800 x 600 screen: the message in its lines there too, with the small screen's margins.
StartXvfb 800x600 || exit 1
StartOpenbox || exit 1
StartWithMessage empty
CheckMessageShot "800 x 600" "$work/message800.png" 1 "$(MessageText)"
xdotool key Return
EndsClean "800 x 600, Return" 2

Summary
