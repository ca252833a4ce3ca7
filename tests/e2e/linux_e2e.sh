#!/usr/bin/env bash
# End-to-end checks of the Linux saver on a virtual 1920 x 1080 display: it rains, a click ends
# it, a key does not, no images and bad images end it with their messages, and a host's window
# is drawn into and nothing else.
# Usage: linux_e2e.sh BUILD_DIR HOST_WINDOW_PROGRAM
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
build=$1
host_window=$2
work=$(mktemp -d)
CLEANUP+=("rm -rf '$work'")

StartXvfb 1920x1080 || exit 1

# It rains, a key press or pointer motion changes nothing, a click ends it cleanly.
dir=$(SaverFolder "$build" samples)
"$dir/sorvane" 2>"$work/err" &
pid=$!
sleep 3
Screenshot "$work/rain.png"
green=$(GreenPixels "$work/rain.png")
Check "the screen holds green rain ($green green pixels)" [ "$green" -gt 1000 ]
xdotool key space key Return key Escape mousemove 400 300 mousemove 900 700
WaitExit $pid 1
Check "a key press and pointer motion do not end it" [ "$CODE" = running ]
xdotool click 1
WaitExit $pid 1; code=$CODE
Check "a click ends it with exit code 0 within a second (got $code)" [ "$code" = 0 ]
Check "nothing on stderr after a clean run" [ ! -s "$work/err" ]

# No images: the message on screen and on stderr, a non-zero exit once it is dismissed.
for what in empty missing; do
    dir=$(SaverFolder "$build" $what)
    "$dir/sorvane" 2>"$work/err" &
    pid=$!
    box=$(WaitWindow Sorvane 10)
    Check "$what folder: the message box captioned Sorvane appears" [ -n "$box" ]
    [ -n "$box" ] && ClickOk ${box#* }
    WaitExit $pid 5; code=$CODE
    [ "$code" = running ] && kill $pid
    Check "$what folder: a non-zero exit after the message (got $code)" [ "$code" != running -a "$code" != 0 ]
    Check "$what folder: the message names the folder" \
        grep -qF "No images found, please create folder $dir/SorvaneBMP and place at least one" "$work/err"
done

# SIGTERM still ends it while the message is up.
dir=$(SaverFolder "$build" empty)
"$dir/sorvane" 2>/dev/null &
pid=$!
box=$(WaitWindow Sorvane 10)
kill -TERM $pid
WaitExit $pid 2; code=$CODE
[ "$code" = running ] && kill -KILL $pid
Check "SIGTERM ends it while the no-images message is up (got $code)" [ -n "$box" -a "$code" != running ]

# A bad image: a run-time error naming the file and the reason, exit code 1.
dir=$(SaverFolder "$build" empty)
printf 'BM not really an image' >"$dir/SorvaneBMP/bad.bmp"
"$dir/sorvane" 2>"$work/err" &
pid=$!
WaitExit $pid 5; code=$CODE
[ "$code" = running ] && kill $pid
Check "a bad image ends it with exit code 1 (got $code)" [ "$code" = 1 ]
Check "the run-time error names the file and the reason ($(cat "$work/err"))" \
    grep -q "run-time error: cannot load image .*bad.bmp: .*too short" "$work/err"

# No font: a clear run-time error before any window opens.
echo '<fontconfig></fontconfig>' >"$work/fonts.conf"
dir=$(SaverFolder "$build" samples)
FONTCONFIG_FILE="$work/fonts.conf" "$dir/sorvane" 2>"$work/err" &
pid=$!
WaitExit $pid 5; code=$CODE
[ "$code" = running ] && kill $pid
Check "no font: exit code 1 (got $code)" [ "$code" = 1 ]
Check "no font: the error says so ($(cat "$work/err"))" grep -q "run-time error: no font found" "$work/err"

# Hosted: drawing into a window that a host made, and nowhere else; SIGTERM ends it cleanly.
"$host_window" 200 150 480 360 >"$work/host" &
host=$!
CLEANUP+=("kill $host 2>/dev/null")
for _ in $(seq 50); do [ -s "$work/host" ] && break; sleep 0.1; done
dir=$(SaverFolder "$build" samples)
XSCREENSAVER_WINDOW=$(cat "$work/host") "$dir/sorvane" 2>"$work/err" &
pid=$!
sleep 3
Screenshot "$work/hosted.png"
inside=$(GreenPixels "$work/hosted.png" 480x360+200+150)
all=$(GreenPixels "$work/hosted.png")
Check "hosted: green rain inside the host's window ($inside pixels)" [ "$inside" -gt 200 ]
Check "hosted: nothing drawn outside it ($((all - inside)) pixels)" [ "$all" -eq "$inside" ]
kill -TERM $pid
WaitExit $pid 1; code=$CODE
Check "hosted: SIGTERM ends it with exit code 0 (got $code)" [ "$code" = 0 ]
kill $host 2>/dev/null

Summary
