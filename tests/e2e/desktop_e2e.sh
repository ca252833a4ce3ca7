#!/usr/bin/env bash
# The Linux saver under a real window manager (openbox on a virtual display): the no-images box
# and the run-time error box show on top with their text, Return, a click on OK or closing the box
# dismiss them with exit codes 2 and 1, and SIGTERM or SIGINT while a box is up end everything,
# as SIGTERM does while the saver starts. On an 800 x 600 screen the box lies inside the screen.
# Usage: desktop_e2e.sh BUILD_DIR CLOSE_WINDOW_PROGRAM
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
build=$1
close_window=$2
work=$(mktemp -d)
CLEANUP+=("rm -rf '$work'")

StartXvfb 1920x1080 || exit 1
StartOpenbox || exit 1

# StartWithBox WHAT: starts a saver whose folder is empty ("empty") or holds a bad image ("bad"),
# with SIGINT at its default, and waits for its box; sets PID and BOX ("ID W H X Y").
StartWithBox() {
    local dir
    dir=$(SaverFolder "$build" empty)
    [ "$1" = bad ] && printf 'BM not really an image' >"$dir/SorvaneBMP/bad.bmp"
    SAVER_DIR=$dir
    env --default-signal=INT "$dir/sorvane" 2>"$work/err" &
    PID=$!
    BOX=$(WaitWindow Sorvane 10)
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

# BoxText FILE WIDTH HEIGHT X Y: sets TEXT_LINES to the bands of dark rows in the box at that
# place (its lines of text; the OK label not counted), and TEXT_LEFT and TEXT_RIGHT to the room
# between its dark pixels and the box's left and right edges.
BoxText() {
    local width=$2 height=$3 mask=$work/mask.png bands w l
    convert "$1" -crop "${width}x${height}+$4+$5" +repage -fx 'r < 0.3 && g < 0.3 && b < 0.3' "$mask"
    bands=$(convert "$mask" -scale "1x$height!" -threshold 0 -depth 8 txt:- |
        awk 'NR > 1 { dark = $0 !~ /#000000/; if (dark && !was) n++; was = dark } END { print n + 0 }')
    TEXT_LINES=$((bands - 1))
    IFS='x+' read -r w _ l _ <<<"$(convert "$mask" -format '%@' info:)"
    TEXT_LEFT=$l
    TEXT_RIGHT=$((width - l - w))
}

# The box shows on top of the saver's window, with its text, and Return dismisses it.
StartWithBox empty
Check "no images: the box captioned Sorvane opens ($BOX)" [ -n "$BOX" ]
read -r _ width height x y <<<"${BOX:-x 0 0 0 0}"
drawn=no
WaitBoxDrawn "$work/box.png" "$width" "$height" "$x" "$y" 10 && drawn=yes
Check "no images: the box is drawn on top, light with dark text ($LIGHT light, $DARK dark pixels)" [ $drawn = yes ]
# The message, with a folder name as long as mktemp's, takes three lines at the box's width.
BoxText "$work/box.png" "$width" "$height" "$x" "$y"
Check "no images: the whole message in lines of text, none cut at the box's edges ($TEXT_LINES lines, \
$TEXT_LEFT and $TEXT_RIGHT px from the left and right edges)" \
    eval '[ "$TEXT_LINES" -ge 3 ] && [ "$TEXT_LEFT" -ge 10 ] && [ "$TEXT_RIGHT" -ge 10 ]'
Check "no images: the message on stderr" grep -qF "No images found, please create folder" "$work/err"
xdotool key Return
EndsClean "no images, Return" 2

StartWithBox empty
read -r _ width height x y <<<"${BOX:-x 0 0 0 0}"
WaitBoxDrawn "$work/box.png" "$width" "$height" "$x" "$y" 10
ClickOk "$width" "$height" "$x" "$y"
EndsClean "no images, a click on OK" 2

StartWithBox empty
"$close_window" "${BOX%% *}"
EndsClean "no images, the box closed by the window manager" 2

# A bad image: the run-time error in a box and on stderr, exit code 1 once it is dismissed.
StartWithBox bad
read -r _ width height x y <<<"${BOX:-x 0 0 0 0}"
drawn=no
[ -n "$BOX" ] && WaitBoxDrawn "$work/box.png" "$width" "$height" "$x" "$y" 10 && drawn=yes
Check "bad image: the run-time error box opens, drawn ($BOX; $LIGHT light, $DARK dark pixels)" [ $drawn = yes ]
Check "bad image: the error on stderr ($(cat "$work/err"))" \
    grep -q "run-time error: cannot load image .*bad.bmp: .*too short" "$work/err"
xdotool key Escape
EndsClean "bad image, Escape" 1

# Signals while a box is up end everything, the box included.
for signal in TERM INT; do
    StartWithBox empty
    Check "SIG$signal: the box is up first" [ -n "$BOX" ]
    kill -$signal $PID
    EndsClean "SIG$signal while the no-images box is up" 2
done
StartWithBox bad
kill -TERM $PID
EndsClean "SIGTERM while the run-time error box is up" 1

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

# An 800 x 600 screen: the box and the frame the window manager puts around it fit on it.
StartXvfb 800x600 || exit 1
StartOpenbox || exit 1
StartWithBox empty
read -r id width height x y <<<"${BOX:-x 0 0 0 0}"
drawn=no
WaitBoxDrawn "$work/box800.png" "$width" "$height" "$x" "$y" 10 && drawn=yes
read -r left right top bottom <<<"$(xprop -id "$id" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g')"
echo "800 x 600: box ${width}x${height}+$x+$y, frame extents ${left:-?} ${right:-?} ${top:-?} ${bottom:-?}"
Check "800 x 600: the box with its frame lies inside the screen" \
    eval '[ $((x - left)) -ge 0 ] && [ $((y - top)) -ge 0 ] && [ $((x + width + right)) -le 800 ] && [ $((y + height + bottom)) -le 600 ]'
Check "800 x 600: the box is drawn, with its text ($LIGHT light, $DARK dark pixels)" [ $drawn = yes ]
xdotool key Return
EndsClean "800 x 600, Return" 2

Summary
