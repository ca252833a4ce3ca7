#!/usr/bin/env bash
# End-to-end checks of the saver on Wayland, with no X server: sway's headless back end (software
# rendering, no input devices), the saver started with WAYLAND_DISPLAY only. It rains full screen
# (grim screenshots) with no pointer over it, keys do nothing, a click, SIGTERM and SIGINT end it with
# exit code 0, a new output size keeps the picture, and with no images (or a bad one) the message is
# on its own surface until a click or Return ends it with exit code 2 (or 1).
# sway refuses to run as root, so when started as root everything runs as nobody.
# Usage: wayland_e2e.sh BUILD_DIR VIRTUAL_POINTER_PROGRAM
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
build=$1
virtual_pointer=$2
unset DISPLAY

as_user=()
owner=$(id -un):$(id -gn)
if [ "$(id -u)" -eq 0 ]; then
    as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
    owner=nobody:nogroup
fi

# Folders of that user's: a home for sway's config and screenshots, and the session's runtime folder.
work=$(mktemp -d)
runtime=$(mktemp -d)
CLEANUP+=("rm -rf '$work' '$runtime'")
chown "$owner" "$work" "$runtime"
chmod 700 "$runtime"

# Runs a command as that user in the compositor's session. The session is set only once known: with
# an empty SWAYSOCK, swaymsg would look for any sway of that user's.
# Sanitizer settings pass through, for runs of a sanitized build.
session=()
for name in ASAN_OPTIONS UBSAN_OPTIONS LSAN_OPTIONS; do
    [ -n "${!name:-}" ] && session+=("$name=${!name}")
done
AsUser() {
    env -i PATH="$PATH" HOME="$work" XDG_RUNTIME_DIR="$runtime" "${session[@]}" "${as_user[@]}" "$@"
}
# The same in the background; PID is then the command's own process (env and setpriv exec it).
StartAsUser() {
    (exec env -i PATH="$PATH" HOME="$work" XDG_RUNTIME_DIR="$runtime" "${session[@]}" "${as_user[@]}" "$@") &
    PID=$!
}

StartSway() {
    printf 'output HEADLESS-1 resolution 1280x720\nxwayland disable\n' >"$work/config"
    chmod 644 "$work/config"
    StartAsUser env WLR_BACKENDS=headless WLR_RENDERER=pixman WLR_LIBINPUT_NO_DEVICES=1 \
        sway -c "$work/config" >"$work/sway.log" 2>&1
    local pid=$PID socket ipc
    SWAY_PID=$pid
    CLEANUP+=("kill $pid 2>/dev/null; wait $pid 2>/dev/null")
    for _ in $(seq 100); do
        socket=$(cd "$runtime" && ls wayland-* 2>/dev/null | grep -v lock | head -n 1)
        ipc=$(ls "$runtime"/sway-ipc.* 2>/dev/null | head -n 1)
        if [ -n "$socket" ] && [ -n "$ipc" ]; then
            session+=(WAYLAND_DISPLAY="$socket" SWAYSOCK="$ipc")
            AsUser swaymsg -t get_version >/dev/null 2>&1 && return 0
        fi
        kill -0 $pid 2>/dev/null || break
        sleep 0.1
    done
    echo "cannot start sway:" >&2
    cat "$work/sway.log" >&2
    return 1
}

# A headless seat has no pointer, so no client would get a button; a virtual mouse gives it one.
PlugPointer() {
    StartAsUser "$virtual_pointer" >"$work/pointer.out" 2>&1
    local pid=$PID
    CLEANUP+=("kill $pid 2>/dev/null; wait $pid 2>/dev/null")
    for _ in $(seq 100); do
        grep -q ready "$work/pointer.out" && return 0
        kill -0 $pid 2>/dev/null || break
        sleep 0.1
    done
    cat "$work/pointer.out" >&2
    return 1
}

# Likewise a keyboard: a virtual one that stays plugged in, so that the saver has its keyboard before
# wtype's keys come (each wtype plugs in a keyboard of its own only while it runs).
PlugKeyboard() {
    StartAsUser wtype -s 3600000
    CLEANUP+=("kill $PID 2>/dev/null; wait $PID 2>/dev/null")
    Poll 10 eval "AsUser swaymsg -t get_seats | grep -q '\"capabilities\": 3'"
}

# WaylandShot FILE [-c]: a screenshot of the whole output (-c: with the pointer drawn in).
WaylandShot() {
    AsUser grim ${2:-} "$runtime/shot.png" && cp "$runtime/shot.png" "$1"
}

# True while sway shows the saver's window full screen.
SaverShown() {
    AsUser swaymsg -t get_tree 2>/dev/null |
        jq -e '[.. | objects | select(.app_id? == "sorvane" and .fullscreen_mode == 1)] | length == 1' >/dev/null
}

# Poll SECONDS COMMAND...: true once the command succeeds within the time.
Poll() {
    local end=$((SECONDS + $1))
    shift
    while [ $SECONDS -lt $end ]; do
        "$@" && return 0
        sleep 0.1
    done
    return 1
}

# The same counts as lib.sh's GreenPixels (green above red and blue by more than 6 %) and of bright gray pixels
# (message text, a white pointer; never the rain), without -fx, which takes seconds a screenshot.
Green() {
    local file=$1 area=${2:-}
    local crop=()
    [ -n "$area" ] && crop=(-crop "$area" +repage)
    convert "$file" "${crop[@]}" -separate \( -clone 1 -clone 0 -compose minus_src -composite \) \
        \( -clone 1 -clone 2 -compose minus_src -composite \) -delete 0-2 -compose darken -composite \
        -threshold 6% -format '%[fx:round(mean * w * h)]' info:
}
LightPixels() {
    local file=$1 area=${2:-}
    local crop=()
    [ -n "$area" ] && crop=(-crop "$area" +repage)
    convert "$file" "${crop[@]}" -separate -background white -compose darken -flatten -threshold 60% \
        -format '%[fx:round(mean * w * h)]' info:
}

# LightMiddle FILE: "X,Y", the middle of the box around the light pixels, to the nearest 10 pixels.
# The corner where the pointer sits is left out: sway shows its own pointer again for a while when
# an output changes size.
LightMiddle() {
    convert "$1" -fill black -draw "rectangle 0,0 299,299" -separate -background white -compose darken -flatten -threshold 60% -trim \
        -format '%[fx:round((page.x + w / 2) / 10) * 10],%[fx:round((page.y + h / 2) / 10) * 10]' info:
}

# ShotHas FILE LIMIT COUNTER [AREA]: takes a screenshot; true when the counter's figure exceeds LIMIT.
ShotHas() {
    WaylandShot "$1" && [ "$("$3" "$1" ${4:-})" -gt "$2" ]
}

# True when a screenshot with the pointer drawn in shows nothing light where the pointer is (100, 100).
NoPointer() {
    WaylandShot "$1" -c && [ "$(LightPixels "$1" 40x40+90+90)" = 0 ]
}

# StartSaver WHAT [VARIABLE=VALUE...]: the saver from a fresh folder (samples, empty, missing, bad) as
# that user, with those variables set; sets PID.
StartSaver() {
    if [ "$1" = bad ]; then
        SAVER_DIR=$(SaverFolder "$build" empty)
        printf 'BM not really an image' >"$SAVER_DIR/SorvaneBMP/bad.bmp"
    else
        SAVER_DIR=$(SaverFolder "$build" "$1")
    fi
    CLEANUP+=("rm -rf '$SAVER_DIR'")
    chmod -R a+rX "$SAVER_DIR"
    StartAsUser env "${@:2}" "$SAVER_DIR/sorvane" >"$work/out" 2>"$work/err"
}

Click() {
    AsUser swaymsg seat - cursor set 100 100 >/dev/null &&
        AsUser swaymsg seat - cursor press button1 >/dev/null &&
        AsUser swaymsg seat - cursor release button1 >/dev/null
}

# EndCheck WHAT EXPECTED: waits up to a second for the saver to end and checks its exit code.
EndCheck() {
    WaitExit $PID 1
    local code=$CODE
    [ "$code" = running ] && kill -KILL $PID && wait $PID 2>/dev/null
    Check "$1 ends it with exit code $2 within a second (got $code)" [ "$code" = "$2" ]
}

# No compositor and no X server (none named, or a dead one): the plain no-display error, not a
# saver running where no one sees it.
for display in "" :7913; do
    timeout 10 env -i PATH="$PATH" XDG_RUNTIME_DIR="$runtime" DISPLAY="$display" "$build/sorvane" \
        >/dev/null 2>"$work/err"
    code=$?
    Check "no display (DISPLAY='$display'): exit code 1 (got $code)" [ "$code" = 1 ]
    Check "no display (DISPLAY='$display'): a clear message" \
        grep -q "run-time error: cannot open a display: .* no Wayland compositor answers" "$work/err"
done

StartSway || exit 1
PlugPointer || exit 1
PlugKeyboard || exit 1

# It rains full screen, with no pointer over it; keys do nothing, a click ends it.
StartSaver samples
Check "the saver's window is full screen" Poll 10 SaverShown
Check "a screenshot shows green rain" Poll 20 ShotHas "$work/rain.png" 1000 Green
# The screen's size, not a stand-in size before the compositor made the window full screen.
green=$(Green "$work/rain.png" 560x720+720+0)
Check "the rain spreads over the right half too ($green green pixels there)" [ "$green" -gt 100 ]
AsUser swaymsg seat - cursor set 100 100 >/dev/null
Check "no pointer over the rain" Poll 5 NoPointer "$work/pointer.png"
AsUser wtype -k space -k Return -k Escape -k q
WaitExit $PID 1
Check "keys do not end it" [ "$CODE" = running ]
Click
EndCheck "a click" 0
Check "nothing on stderr after a clean run" [ ! -s "$work/err" ]
[ -s "$work/err" ] && cat "$work/err"

# A new size from the compositor: the surface follows it and keeps what was drawn.
StartSaver samples
Poll 20 ShotHas "$work/before.png" 1000 Green
AsUser swaymsg output HEADLESS-1 resolution 1600x900 >/dev/null
Poll 10 eval 'WaylandShot "$work/resized.png" && [ "$(identify -format %w "$work/resized.png")" = 1600 ]'
green=$(Green "$work/resized.png" 1280x720+0+0)
Check "after a size change what was drawn is kept ($green green pixels)" [ "$green" -gt 1000 ]
kill -TERM $PID
EndCheck "SIGTERM" 0
AsUser swaymsg output HEADLESS-1 resolution 1280x720 >/dev/null

StartSaver samples
Poll 20 ShotHas "$work/before.png" 1000 Green
kill -INT $PID
EndCheck "SIGINT" 0

# A DISPLAY where no X server answers: Wayland all the same. The compositor closing the window
# (swaymsg kill sends xdg_toplevel.close) ends it cleanly.
StartSaver samples DISPLAY=:7913
Check "with a dead DISPLAY it still rains on Wayland" Poll 20 ShotHas "$work/dead-display.png" 1000 Green
AsUser swaymsg '[app_id="sorvane"]' kill >/dev/null
EndCheck "the compositor closing the window" 0

# No images: the message on the saver's own surface and on stderr; a click or Return dismisses it,
# SIGTERM ends it too.
for how in click Return SIGTERM; do
    StartSaver empty
    Check "no images ($how): the message is on the screen" \
        Poll 10 ShotHas "$work/message-$how.png" 500 LightPixels
    case $how in
    click) Click ;;
    Return) AsUser wtype -k Return ;;
    SIGTERM) kill -TERM $PID ;;
    esac
    EndCheck "no images: $how" 2
    Check "no images ($how): the message names the folder on stderr" \
        grep -qF "No images found, please create folder $SAVER_DIR/SorvaneBMP and place at least one" "$work/err"
done

# The message follows a new size: laid out again across the middle of the larger surface.
StartSaver empty
Poll 10 ShotHas "$work/message-before.png" 500 LightPixels
AsUser swaymsg output HEADLESS-1 resolution 1600x900 >/dev/null
Check "no images: after a size change the message is in the middle again" \
    Poll 10 eval 'WaylandShot "$work/message-resized.png" && [ "$(LightMiddle "$work/message-resized.png")" = 800,450 ]'
Click
EndCheck "no images, after a size change: a click" 2
AsUser swaymsg output HEADLESS-1 resolution 1280x720 >/dev/null

# A bad image: the run-time error on the surface and on stderr, exit code 1 once dismissed.
StartSaver bad
Check "a bad image: the error is on the screen" Poll 10 ShotHas "$work/error.png" 500 LightPixels
Click
EndCheck "a bad image: a click" 1
Check "a bad image: the error is on stderr" grep -q "run-time error: cannot load image .*bad.bmp: .*too short" "$work/err"

# The compositor dies under it: a run-time error that says so, no hang.
StartSaver samples
Poll 20 ShotHas "$work/before.png" 1000 Green
kill -KILL $SWAY_PID
{ wait $SWAY_PID; } 2>/dev/null
WaitExit $PID 5; code=$CODE
[ "$code" = running ] && kill -KILL $PID && wait $PID 2>/dev/null
Check "the compositor's end ends it with exit code 1 (got $code)" [ "$code" = 1 ]
Check "the compositor's end: a clear message" grep -q "run-time error: lost the connection to the Wayland compositor" "$work/err"

[ -n "${WAYLAND_E2E_KEEP:-}" ] && cp "$work"/*.png "$WAYLAND_E2E_KEEP"/
Summary
