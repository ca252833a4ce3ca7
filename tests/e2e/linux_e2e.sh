#!/usr/bin/env bash
# End-to-end checks of the Linux saver on a virtual 1920 x 1080 display: it rains, a click ends
# it, a key does not, no images and bad images end it with their messages in boxes, and a host's window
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
WaitGreen "$work/rain.png" 10
green=$(GreenPixels "$work/rain.png")
Check "the screen holds green rain ($green green pixels)" [ "$green" -gt 1000 ]
xdotool key space key Return key Escape mousemove 400 300 mousemove 900 700
# A negative check: the frames drawn after the input show that the saver read it and carried on.
Check "a key press and pointer motion do not end it" DrawsOn $pid "$work/keys" 10
xdotool click 1
TimedExit $pid
Check "a click ends it with exit code 0 within a second (exit $CODE after $MS ms)" \
    eval '[ "$CODE" = 0 ] && [ "$MS" -lt 1000 ]'
Check "nothing on stderr after a clean run" [ ! -s "$work/err" ]

# Glyphs kept between runs in the user's cache: the first run writes them; later runs take them in,
# and once a run has rendered nothing new it leaves the file as it was (the same file: its inode,
# time and size). One image, so that every run uses the same sizes. Each run lasts a while so
# that it draws; how long is not what is checked.
cache=$work/cache
kept=$cache/sorvane/glyphs
dir=$(SaverFolder "$build" empty)
cp "$build/SorvaneBMP/word.bmp" "$dir/SorvaneBMP/"
RunKeepingGlyphs() { # RunKeepingGlyphs SECONDS: a run of the saver with the test's cache; sets CODE
    XDG_CACHE_HOME=$cache "$dir/sorvane" 2>"$work/err" &
    local pid=$!
    WaitGreen "$work/kept.png" 10
    sleep "$1"
    xdotool click 1
    WaitExit $pid 5
    [ "$CODE" = running ] && kill $pid
}
RunKeepingGlyphs 4
Check "the first run keeps its glyphs in \$XDG_CACHE_HOME/sorvane/glyphs ($(stat -c %s "$kept" 2>/dev/null) bytes)" \
    eval '[ "$CODE" = 0 ] && [ -s "$kept" ]'
left_alone=no
for run in 2 3 4 5; do
    before=$(stat -c '%i %Y %s' "$kept")
    RunKeepingGlyphs 1
    [ "$CODE" = 0 ] && [ "$(stat -c '%i %Y %s' "$kept")" = "$before" ] && { left_alone=yes; break; }
done
Check "a later run takes the kept glyphs in and has nothing to add (run $run)" [ $left_alone = yes ]
# A damaged file is passed over: the saver rains as ever and writes a sound one in its place.
head -c 5000 /dev/urandom >"$kept"
RunKeepingGlyphs 1
Check "a damaged glyph file changes nothing: rain, exit 0 (got $CODE), nothing on stderr" \
    eval '[ "$CODE" = 0 ] && [ ! -s "$work/err" ] && [ -n "$GREEN" ] && [ "$GREEN" -gt 100 ]'
Check "a damaged glyph file is written anew ($(stat -c %s "$kept") bytes)" [ "$(stat -c %s "$kept")" -gt 100000 ]
Check "nothing is left beside the glyph file" [ "$(ls "$cache/sorvane")" = glyphs ]

# No images: the message on screen and on stderr, exit code 2 once it is dismissed.
for what in empty missing; do
    dir=$(SaverFolder "$build" $what)
    "$dir/sorvane" 2>"$work/err" &
    pid=$!
    box=$(WaitWindow Sorvane 10)
    Check "$what folder: the message box captioned Sorvane appears" [ -n "$box" ]
    [ -n "$box" ] && ClickOk ${box#* }
    WaitExit $pid 5; code=$CODE
    [ "$code" = running ] && kill $pid
    Check "$what folder: exit code 2 after the message (got $code)" [ "$code" = 2 ]
    Check "$what folder: the message names the folder" \
        grep -qF "No images found, please create folder $dir/SorvaneBMP and place at least one" "$work/err"
    [ "$code" = 2 ] || sed 's/^/  its stderr: /' "$work/err"
done

# SIGTERM still ends it while the message is up.
dir=$(SaverFolder "$build" empty)
"$dir/sorvane" 2>/dev/null &
pid=$!
box=$(WaitWindow Sorvane 10)
Check "SIGTERM: the no-images message is up first" [ -n "$box" ]
kill -TERM $pid
TimedExit $pid
[ "$CODE" = running ] && kill -KILL $pid
Check "SIGTERM while the no-images message is up: exit code 2 within a second (exit $CODE after $MS ms)" \
    eval '[ "$CODE" = 2 ] && [ "$MS" -lt 1000 ]'

# A bad image: a run-time error naming the file and the reason in a box and on stderr, exit code 1
# once the box is dismissed.
dir=$(SaverFolder "$build" empty)
printf 'BM not really an image' >"$dir/SorvaneBMP/bad.bmp"
"$dir/sorvane" 2>"$work/err" &
pid=$!
box=$(WaitWindow Sorvane 10)
Check "a bad image: the run-time error box appears" [ -n "$box" ]
[ -n "$box" ] && ClickOk ${box#* }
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

# No display: a run-time error on stderr, not rain (or a box) drawn where no one sees it.
for what in samples empty; do
    dir=$(SaverFolder "$build" $what)
    env -u DISPLAY -u WAYLAND_DISPLAY "$dir/sorvane" 2>"$work/err" &
    pid=$!
    WaitExit $pid 5; code=$CODE
    [ "$code" = running ] && kill $pid
    Check "no display, $what folder: exit code 1 (got $code)" [ "$code" = 1 ]
    Check "no display, $what folder: the error says so ($(tail -n 1 "$work/err"))" \
        grep -q "run-time error: cannot open a display" "$work/err"
done

# Hosted: drawing into a window that a host made, and nowhere else; SIGTERM ends it cleanly, and
# so does the host destroying its window (no X error). Hosted, a message is never a box (the host
# holds keyboard and pointer) but text in the host's window until the host ends the saver.
# StartHost: a host window at 480x360+200+150; sets HOST (its process) and HOST_WINDOW.
StartHost() {
    : >"$work/host"
    "$host_window" 200 150 480 360 >"$work/host" &
    HOST=$!
    CLEANUP+=("kill $HOST 2>/dev/null")
    for _ in $(seq 50); do [ -s "$work/host" ] && break; sleep 0.1; done
    HOST_WINDOW=$(cat "$work/host")
}
NoXError() { ! grep -q "X Error" "$work/err"; }

StartHost
dir=$(SaverFolder "$build" samples)
XSCREENSAVER_WINDOW=$HOST_WINDOW "$dir/sorvane" 2>"$work/err" &
pid=$!
WaitGreen "$work/hosted.png" 10 480x360+200+150
inside=$(GreenPixels "$work/hosted.png" 480x360+200+150)
all=$(GreenPixels "$work/hosted.png")
Check "hosted: green rain inside the host's window ($inside pixels)" [ "$inside" -gt 100 ]
Check "hosted: nothing drawn outside it ($((all - inside)) pixels)" [ "$all" -eq "$inside" ]
kill -TERM $pid
TimedExit $pid
[ "$CODE" = running ] && kill -KILL $pid
Check "hosted: SIGTERM ends it with exit code 0 within a second (exit $CODE after $MS ms)" \
    eval '[ "$CODE" = 0 ] && [ "$MS" -lt 1000 ]'

XSCREENSAVER_WINDOW=$HOST_WINDOW "$dir/sorvane" 2>"$work/err" &
pid=$!
WaitGreen "$work/hosted.png" 10 480x360+200+150
kill $HOST
TimedExit $pid 3
echo "hosted: ended $MS ms after the host went"
Check "hosted: the host's window destroyed ends it with exit code 0 within a second (got $CODE after $MS ms)" \
    eval '[ "$CODE" = 0 ] && [ "$MS" -lt 1000 ]'
Check "hosted: no X error when the host's window is gone ($(head -c 300 "$work/err"))" NoXError

# HostedMessage WHAT: the message as light text inside the host's window, and no box.
HostedMessage() {
    local what=$1 text outside
    WaitCountAbove 300 10 ShotPixelsWhere "$work/message.png" 480x360+200+150 'r > 0.5 && g > 0.5 && b > 0.5'
    text=$COUNT
    outside=$(convert "$work/message.png" -fill black -draw "rectangle 200,150 679,509" \
        -fx 'r > 0.5 && g > 0.5 && b > 0.5' -format '%[fx:round(mean * w * h)]' info:)
    Check "hosted, $what: the message is drawn as text in the host's window ($text pixels)" [ "$text" -gt 300 ]
    Check "hosted, $what: and nowhere else ($outside pixels)" [ "$outside" = 0 ]
    Check "hosted, $what: no box" eval '! xwininfo -root -tree | grep -qF "\"Sorvane\""'
}

for ending in SIGTERM host-gone; do
    StartHost
    dir=$(SaverFolder "$build" empty)
    XSCREENSAVER_WINDOW=$HOST_WINDOW "$dir/sorvane" 2>"$work/err" &
    pid=$!
    HostedMessage "no images ($ending)"
    Check "hosted, no images: the message on stderr" grep -qF "No images found" "$work/err"
    # A negative check with nothing to poll for (the message stays still): half a second is ten
    # times what a hosted ending takes here (30 to 50 ms, printed below).
    WaitExit $pid 0.5
    Check "hosted, no images: it stays up until the host ends it" [ "$CODE" = running ]
    if [ $ending = SIGTERM ]; then kill -TERM $pid; else kill $HOST; fi
    TimedExit $pid 3
    echo "hosted, no images: ended $MS ms after the $ending"
    Check "hosted, no images, $ending: exit code 2 within a second (got $CODE after $MS ms)" \
        eval '[ "$CODE" = 2 ] && [ "$MS" -lt 1000 ]'
    Check "hosted, no images, $ending: no X error" NoXError
    kill $HOST 2>/dev/null
done

StartHost
dir=$(SaverFolder "$build" empty)
printf 'BM not really an image' >"$dir/SorvaneBMP/bad.bmp"
XSCREENSAVER_WINDOW=$HOST_WINDOW "$dir/sorvane" 2>"$work/err" &
pid=$!
HostedMessage "a bad image"
kill -TERM $pid
TimedExit $pid 3
Check "hosted, a bad image: exit code 1 on SIGTERM (got $CODE)" [ "$CODE" = 1 ]
Check "hosted, a bad image: the error on stderr" grep -q "run-time error: cannot load image" "$work/err"
kill $HOST 2>/dev/null

Summary
