#!/usr/bin/env bash
# End-to-end checks of the saver on KDE Plasma's compositor: KWin (5.27) headless, on its virtual
# back end, with two outputs of 1280 x 720 logical pixels; one KWin at each scale, 1, 1.25, 1.5 and
# 1.75. At each, over an application window full screen on both outputs: a layer surface on each
# output, above that window; buffers of the output's pixels behind a viewport of its logical size,
# as KWin's preferred scale asks; KWin's own captures show rain on both outputs, its characters the
# 1x height times the scale (within a pixel) and drawn for the physical pixels, not a 1x drawing
# enlarged; SIGTERM leaves the window alone on the screen again. Once: mixed scales (1.25 beside
# 1.75, set through KWin's output management by kscreen-doctor while the saver runs, which leaves
# nothing drawn at the old scale on the screen), the connection closed from the middle and by
# KWin's end, and the README's swayidle line for Plasma in a session with Xwayland (DISPLAY set, as
# on a Plasma desktop): its ext-idle-notify starts the saver on KWin itself, and KWin's fake input
# ends it; a plain start with that DISPLAY draws on KWin too, over both outputs. Prints the
# tall characters' heights.
# Usage: kwin_e2e.sh BUILD_DIR PICTURE_MEASURE VIRTUAL_POINTER SOLID_WINDOW WAYLAND_PROXY
# KWIN_E2E_KEEP=DIR keeps the captures with the most rain (PNG) there.
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
build=$1
measure=$2
virtual_pointer=$3
solid_window=$4
proxy=$5
. "$here/wayland_lib.sh"

for program in kwin_wayland Xwayland dbus-run-session dbus-send dbus-update-activation-environment kscreen-doctor \
    swayidle; do
    command -v $program >/dev/null || { echo "SKIP: $program is not installed"; exit 77; }
done
/usr/bin/python3 -c 'import dbus' 2>/dev/null || { echo "SKIP: python3-dbus is not installed"; exit 77; }

# The installed KWin carries a file capability (cap_sys_resource) that a container may refuse to
# exec; a copy carries none and runs alike.
kwin=$(command -v kwin_wayland)
if ! AsUser "$kwin" --version >/dev/null 2>&1; then
    cp "$kwin" "$work/kwin_wayland"
    kwin=$work/kwin_wayland
    AsUser "$kwin" --version >/dev/null 2>&1 || { echo "SKIP: kwin_wayland cannot run here"; exit 77; }
fi
cp "$here/kwin_capture.py" "$work/"
# Started by KWin once Xwayland is up: says which X display that is.
printf '#!/bin/sh\necho "$DISPLAY" >"%s"\n' "$work/xdisplay" >"$work/say_display"
chmod a+rx "$work/kwin_capture.py" "$work/say_display"

# One depth image, all white: every character at the largest size, on a grid coarse enough that
# characters stand apart and each can be measured (as the X11 density test does).
mkdir "$work/images"
{
    printf 'P5 64 64 255\n'
    head -c 4096 /dev/zero | tr '\0' '\377'
} >"$work/white.pgm"
"$build/sorvane-tool" convert "$work/white.pgm" "$work/images/white.bmp" --size 64 >/dev/null || exit 1
chmod -R a+rX "$work/images"

base_session=("${session[@]}")
kwins=0
# StartKwin SCALE [xwayland]: KWin headless with two 1280 x 720 outputs at that scale, in a session
# bus of its own, with its screenshots and its restricted interfaces (fake input) open to every
# client, and with Xwayland when asked; sets KWIN_PID, the session's WAYLAND_DISPLAY and bus, and
# XWAYLAND_DISPLAY.
StartKwin() {
    kwins=$((kwins + 1))
    local socket=kwin-$kwins bus=$work/bus-$kwins options=()
    [ "${2:-}" = xwayland ] && options=(--xwayland "$work/say_display")
    rm -f "$work/xdisplay"
    session=("${base_session[@]}")
    StartAsUser dbus-run-session -- sh -c 'echo "$DBUS_SESSION_BUS_ADDRESS" >"$0"; exec "$@"' "$bus" \
        env KWIN_SCREENSHOT_NO_PERMISSION_CHECKS=1 KWIN_WAYLAND_NO_PERMISSION_CHECKS=1 \
        "$kwin" --virtual --width 1280 --height 720 --scale "$1" --output-count 2 --socket "$socket" \
        --no-lockscreen --no-global-shortcuts --no-kactivities "${options[@]}" >"$work/kwin-$kwins.log" 2>&1
    local pid=$PID
    # KWin first, then the session (which ends its bus, and with it what the bus started).
    CLEANUP+=("kill \$(pgrep -P $pid) 2>/dev/null; kill $pid 2>/dev/null; wait $pid 2>/dev/null")
    if Poll 20 eval '[ -S "$runtime/$socket" ] && [ -s "$bus" ]'; then
        session+=(WAYLAND_DISPLAY="$socket" DBUS_SESSION_BUS_ADDRESS="$(cat "$bus")")
        KWIN_PID=$(pgrep -P $pid -x kwin_wayland)
        # Up once its screenshot interface answers (and Xwayland has started what KWin starts).
        if Poll 20 AsUser dbus-send --session --print-reply --dest=org.kde.KWin /org/kde/KWin/ScreenShot2 \
            org.freedesktop.DBus.Properties.Get string:org.kde.KWin.ScreenShot2 string:Version >/dev/null 2>&1 &&
            { [ ${#options[@]} = 0 ] || Poll 20 test -s "$work/xdisplay"; }; then
            XWAYLAND_DISPLAY=$(cat "$work/xdisplay" 2>/dev/null)
            return 0
        fi
    fi
    echo "cannot start KWin at scale $1:" >&2
    cat "$work/kwin-$kwins.log" >&2
    return 1
}

# StopKwin: KWin ends, and with it its session and every client.
StopKwin() {
    kill "$KWIN_PID" 2>/dev/null
    Poll 10 Gone "$KWIN_PID"
}

# StartWindow: the solid magenta window, full screen on both outputs of the KWin that runs now.
StartWindow() {
    StartAsUser "$solid_window" ff00ff >"$work/window.out" 2>&1
    CLEANUP+=("kill $PID 2>/dev/null; wait $PID 2>/dev/null")
    Poll 10 grep -q ready "$work/window.out" || { cat "$work/window.out" >&2; return 1; }
}

# Capture PREFIX OUTPUT...: KWin's capture of each output, at its own pixels, into
# $work/PREFIX-OUTPUT.ppm. KWin may never answer one asked for while it sets an output up anew.
Capture() { AsUser timeout 10 /usr/bin/python3 "$work/kwin_capture.py" "$work/$1" "${@:2}"; }

# Measure FILE: picture_measure's figures for a capture into $work/measure (characters stand 20 px
# apart and more; a letter's accent or dot a few pixels from it). Lit (lib.sh): its count of rain.
Measure() { "$measure" --join 8 "$1" >"$work/measure"; }
# Size FILE: "WIDTH HEIGHT" of a capture, from its header.
Size() { head -c 32 "$1" | sed -n 2p; }

# ShowsWindow OUTPUT...: a capture of each shows the window over all of it but a few pixels, and
# no rain.
ShowsWindow() {
    local output width height
    Capture window "$@" || return 1
    for output in "$@"; do
        read -r width height < <(Size "$work/window-$output.ppm")
        [ "$(Magenta "$work/window-$output.ppm")" -gt $((width * height * 99 / 100)) ] &&
            [ "$(Lit "$work/window-$output.ppm")" -lt 100 ] || return 1
    done
}

# ShowsRainOnly OUTPUT...: a capture of each shows rain and not one pixel of the window below.
ShowsRainOnly() {
    local output
    Capture rain "$@" || return 1
    for output in "$@"; do
        [ "$(Lit "$work/rain-$output.ppm")" -gt 1000 ] && [ "$(Magenta "$work/rain-$output.ppm")" = 0 ] || return 1
    done
}

# PeakCaptures OUTPUT...: captures of each output until one holds rain enough to measure (150
# characters and more, reaching over three quarters of the output each way), or for 20 seconds;
# the one with the most rain is $work/peak-OUTPUT.ppm. After every flash the rain starts again from
# black, and a flash can come after a few frames; a capture of the flash itself (green over half
# the output or more) is no rain.
PeakCaptures() {
    local output lit width height left=("$@")
    local -A most
    for output in "$@"; do rm -f "$work/peak-$output.ppm"; done
    local end=$((${EPOCHREALTIME/./} / 1000 + 20000))
    while [ ${#left[@]} -gt 0 ] && [ $((${EPOCHREALTIME/./} / 1000)) -lt $end ]; do
        Capture shot "${left[@]}" || return 1
        local still=()
        for output in "${left[@]}"; do
            lit=$(Lit "$work/shot-$output.ppm")
            read -r width height < <(Size "$work/shot-$output.ppm")
            if [ "$lit" -gt "${most[$output]:-0}" ] && [ "$lit" -lt $((width * height / 2)) ]; then
                most[$output]=$lit
                mv "$work/shot-$output.ppm" "$work/peak-$output.ppm"
            fi
            [ -s "$work/peak-$output.ppm" ] && Measure "$work/peak-$output.ppm" && [ "$(Field marks)" -gt 150 ] &&
                [ "$(Field extent 3)" -gt $((width * 3 / 4)) ] && [ "$(Field extent 4)" -gt $((height * 3 / 4)) ] ||
                still+=("$output")
        done
        left=("${still[@]}")
    done
}

# Surfaces: from the saver's protocol log ($work/err, WAYLAND_DEBUG=1), one line for each layer
# surface it made: the output's name, the layer (3: overlay), the size of the buffer last attached,
# the viewport's destination and the preferred scale KWin last sent (in 120ths).
Surfaces() {
    # A line is "[TIME] -> object@ID.request(arguments)" or "[TIME] object@ID.event(arguments)"; TIME
    # may hold spaces (it is padded to 7 digits).
    awk '{ sub(/^[^]]*\]/, ""); gsub(/[(),"]/, " ") }
        $1 == "->" { request = $2; event = ""; object = request; sub(/\..*/, "", object) }
        $1 != "->" { request = ""; event = $1; object = event; sub(/\..*/, "", object) }
        request ~ /\.get_layer_surface$/ { surfaces[++count] = $6; output_of[$6] = $7; layer_of[$6] = $8 }
        request ~ /\.create_buffer$/ { size_of[$5] = $7 " " $8 }
        request ~ /^wl_surface@[0-9]+\.attach$/ { shown[object] = size_of[$3] }
        request ~ /\.get_viewport$/ { viewport_of[$6] = $5 }
        request ~ /^wp_viewport@[0-9]+\.set_destination$/ { destination[object] = $3 " " $4 }
        request ~ /\.get_fractional_scale$/ { fractional_of[$6] = $5 }
        event ~ /^wp_fractional_scale_v1@[0-9]+\.preferred_scale$/ { preferred[object] = $2 }
        event ~ /^wl_output@[0-9]+\.name$/ { name_of[object] = $2 }
        END {
            for (i = 1; i <= count; ++i) {
                s = surfaces[i]
                print name_of[output_of[s]], layer_of[s], shown[s], destination[viewport_of[s]], preferred[fractional_of[s]]
            }
        }' "$work/err" | sort
}

# SurfacesAre EXPECTED: the Surfaces lines are those; sets SURFACES to what they are.
SURFACES=
SurfacesAre() {
    SURFACES=$(Surfaces)
    [ "$SURFACES" = "$1" ]
}

# Physical LOGICAL SCALE: that many logical pixels at that scale, in pixels (rounded).
Physical() { awk -v l="$1" -v s="$2" 'BEGIN { printf "%d", l * s + 0.5 }'; }

# RainChecks SCALE OUTPUT LOGICAL_WIDTH LOGICAL_HEIGHT: the saver that runs now (with the white image
# and WAYLAND_DEBUG=1) has its layer surface on that output with a buffer of its pixels behind a
# viewport of its logical size, and KWin's captures there (the one with the most rain of a few, as
# $work/peak-OUTPUT.ppm) show rain over all of it, drawn for its pixels, its characters the 1x
# height (HEIGHT_1, once known) times the scale within a pixel. Sets HEIGHT[SCALE] and adds it to
# HEIGHTS.
HEIGHT_1=
HEIGHTS=
declare -A HEIGHT
RainChecks() {
    local scale=$1 output=$2 width height steep marks tall
    width=$(Physical "$3" "$scale")
    height=$(Physical "$4" "$scale")
    Check "$scale, $output: a layer surface in the overlay layer, a $width x $height buffer behind a $3 x $4 viewport, as the preferred scale $(Physical 120 "$scale") asks (${SURFACES//$'\n'/; })" \
        grep -qx "$output 3 $width $height $3 $4 $(Physical 120 "$scale")" <<<"$SURFACES"
    Measure "$work/peak-$output.ppm"
    steep=$(Field steep_marks 1)
    marks=$(Field steep_marks 2)
    Check "$scale, $output: the capture is $width x $height pixels" \
        [ "$(Size "$work/peak-$output.ppm")" = "$width $height" ]
    Check "$scale, $output: rain over the whole output (the lit area reaches $(Field extent 3), $(Field extent 4))" \
        eval '[ "$(Field extent 3)" -gt $((width * 3 / 4)) ] && [ "$(Field extent 4)" -gt $((height * 3 / 4)) ]'
    # Drawn for the physical pixels: a glyph drawn at this density has edges one pixel sharp. A 1x
    # drawing enlarged by a fractional factor (KWin filters it) spreads every edge over two pixels
    # or more, so that few characters keep a step between neighbouring pixels of 90 % of their
    # brightness (the 1x capture enlarged below shows it).
    Check "$scale, $output: drawn for the output's pixels ($steep of $marks characters with a sharp edge)" \
        eval '[ "$marks" -gt 100 ] && [ $((steep * 4)) -gt $((marks * 3)) ]'
    # The tall characters' height (the 90th percentile of the marks'): the glyphs come in two
    # heights about as often each, so that the median falls now on one, now on the other.
    tall=$(Field mark_height 2)
    HEIGHT[$scale]=$tall
    HEIGHTS="$HEIGHTS, $tall px at $scale ($output, $3 x $4)"
    if [ -n "$HEIGHT_1" ]; then
        local expected
        expected=$(awk -v h="$HEIGHT_1" -v s="$scale" 'BEGIN { print h * s }')
        Check "$scale, $output: characters $expected px tall within a pixel ($tall px; $HEIGHT_1 px at 1x)" \
            awk -v h="$tall" -v e="$expected" 'BEGIN { exit !(h >= e - 1 && h <= e + 1) }'
    fi
    [ -n "${KWIN_E2E_KEEP:-}" ] && convert "$work/peak-$output.ppm" "$KWIN_E2E_KEEP/kwin-$scale-$output-$3x$4.png"
}

# ScaleChecks SCALE: on a KWin with both outputs at that scale, with the window on both, the saver's
# surfaces, buffers and captures; SIGTERM then leaves the window alone on the screen. Keeps the
# first output's capture as $work/peak-SCALE.ppm.
ScaleChecks() {
    local scale=$1
    Check "$scale: the window covers both outputs before the saver" Poll 10 ShowsWindow Virtual-0 Virtual-1
    StartSaver "$work/images" WAYLAND_DEBUG=1
    local one="3 $(Physical 1280 "$scale") $(Physical 720 "$scale") 1280 720 $(Physical 120 "$scale")"
    Poll 10 SurfacesAre "$(printf 'Virtual-0 %s\nVirtual-1 %s' "$one" "$one")"
    Check "$scale: both outputs show rain and not one pixel of the window" Poll 20 ShowsRainOnly Virtual-0 Virtual-1
    PeakCaptures Virtual-0 Virtual-1
    RainChecks "$scale" Virtual-1 1280 720
    RainChecks "$scale" Virtual-0 1280 720
    cp "$work/peak-Virtual-0.ppm" "$work/peak-$scale.ppm"
    kill -TERM $PID
    EndCheck "$scale: SIGTERM" 0
    Check "$scale: after SIGTERM both outputs show the window again, with no rain" \
        Poll 10 ShowsWindow Virtual-0 Virtual-1
}

# Scale 1: the characters' height at 1x, which the other scales are held against.
StartKwin 1 || exit 1
StartWindow || exit 1
ScaleChecks 1
Measure "$work/peak-1.ppm"
HEIGHT_1=$(Field mark_height 2)
# The same measure of sharpness on the 1x drawing enlarged as KWin enlarges a buffer (linear
# filtering) must fail, or it proves nothing.
for scale in 1.25 1.5 1.75; do
    convert "$work/peak-1.ppm" -filter Triangle -resize "$(Physical 1280 $scale)x$(Physical 720 $scale)!" \
        "$work/enlarged.ppm"
    Measure "$work/enlarged.ppm"
    Check "the 1x drawing enlarged to $scale fails that measure ($(Field steep_marks 1) of $(Field steep_marks 2) characters with a sharp edge)" \
        [ $(($(Field steep_marks 1) * 2)) -lt "$(Field steep_marks 2)" ]
done
StopKwin

StartKwin 1.25 || exit 1
StartWindow || exit 1
ScaleChecks 1.25
# The connection closed from the middle (as a locker that stops its saver does): KWin takes the
# surfaces away with it.
StartProxiedSaver
Poll 20 ShowsRainOnly Virtual-0 Virtual-1
echo hangup >"$PROXY_PIPE"
EndCheck "1.25: the connection closing" 0
Check "1.25: after the connection closing both outputs show the window again" \
    Poll 10 ShowsWindow Virtual-0 Virtual-1
StopKwin

# Scale 1.5, with Xwayland running as in a Plasma session (DISPLAY is given to the saver only where
# said).
StartKwin 1.5 xwayland || exit 1
StartWindow || exit 1
ScaleChecks 1.5
Check "Xwayland answers at DISPLAY $XWAYLAND_DISPLAY" eval 'AsUser env DISPLAY="$XWAYLAND_DISPLAY" xdpyinfo >/dev/null'
# A plain start in that session: DISPLAY names Xwayland, but WAYLAND_DISPLAY names KWin, and the
# saver draws on KWin itself, over both outputs, not through Xwayland onto one of them, enlarged.
StartSaver samples DISPLAY="$XWAYLAND_DISPLAY"
Check "DISPLAY set too: the saver rains on both outputs, on KWin itself" Poll 20 ShowsRainOnly Virtual-0 Virtual-1
kill -TERM $PID
EndCheck "DISPLAY set too: SIGTERM" 0
# The README's swayidle line for Plasma, as a login script runs it, with the saver on the PATH.
idle_line=$(sed -n '/^## On KDE Plasma/,/^## /p' "$here/../../README.md" | grep -m 1 '^exec swayidle ')
Check "the README has a swayidle line for Plasma" [ -n "$idle_line" ]
saver_folder=$(SaverFolder "$build" samples)
chmod -R a+rX "$saver_folder"
PlugPointer || exit 1
StartAsUser env PATH="$saver_folder:$PATH" DISPLAY="$XWAYLAND_DISPLAY" WAYLAND_DEBUG=1 sh -c "$idle_line" \
    >"$work/swayidle.log" 2>&1
IDLE_PID=$PID
CLEANUP+=("kill $IDLE_PID 2>/dev/null; wait $IDLE_PID 2>/dev/null")
Check "swayidle waits on KWin's ext-idle-notify" \
    Poll 10 grep -q "ext_idle_notifier_v1@[0-9]*.get_idle_notification" "$work/swayidle.log"
Check "no saver before the session is idle" [ ! -e "$runtime/sorvane.pid" ]
kill -USR1 $IDLE_PID
Check "idle: swayidle starts the saver" Poll 10 test -s "$runtime/sorvane.pid"
saver=$(cat "$runtime/sorvane.pid")
CLEANUP+=("kill $saver 2>/dev/null")
Check "idle: rain on both outputs, over the window, though DISPLAY names Xwayland" \
    Poll 20 ShowsRainOnly Virtual-0 Virtual-1
EndsOnInput input "$saver"
Check "input: both outputs show the window again" Poll 10 ShowsWindow Virtual-0 Virtual-1
StopKwin

StartKwin 1.75 || exit 1
StartWindow || exit 1
ScaleChecks 1.75

# Mixed scales, set while the saver runs: KWin's output management (kscreen-doctor, through
# libkscreen's KWayland back end) sets the first output to 1.25, so that its 2240 x 1260 pixels are
# 1792 x 1008 logical. The saver follows with a new viewport and density there; what it drew at
# 1.75 must not stay on that output (its characters would be 1.4 times too tall until the next
# flash), as the first frames drawn at 1x must not stay when KWin sends an output's scale only once
# a surface is on it. Setting works only through the back end's launcher that the session bus
# starts (which must be told the session): in kscreen-doctor's own process (its default with
# KWayland) it changes nothing or crashes. Listing works only in its own process: through the
# launcher it never returns.
AsUser dbus-update-activation-environment WAYLAND_DISPLAY XDG_RUNTIME_DIR HOME QT_QPA_PLATFORM=wayland \
    KSCREEN_BACKEND=KWayland
CLEANUP+=("SessionPid kscreen_backend_launcher && kill \$SESSION_PID")
# Outputs: "NAME POSITION SIZE SCALE" of each output, as kscreen-doctor lists them.
Outputs() {
    AsUser env QT_QPA_PLATFORM=wayland KSCREEN_BACKEND=KWayland timeout 10 kscreen-doctor -o 2>/dev/null |
        sed 's/\x1b\[[0-9;]*m//g' | awk '$1 == "Output:" {
            for (i = 1; i < NF; ++i) {
                if ($i == "Geometry:") geometry = $(i + 1) " " $(i + 2)
                if ($i == "Scale:") scale = $(i + 1)
            }
            print $3, geometry, scale }'
}
# OutputsAre EXPECTED: the Outputs lines are those; sets OUTPUTS to what they are.
OutputsAre() {
    OUTPUTS=$(Outputs)
    [ "$OUTPUTS" = "$1" ]
}
StartSaver "$work/images" WAYLAND_DEBUG=1
Poll 10 SurfacesAre "$(printf 'Virtual-0 3 2240 1260 1280 720 210\nVirtual-1 3 2240 1260 1280 720 210')"
PeakCaptures Virtual-0 Virtual-1
AsUser env QT_QPA_PLATFORM=wayland KSCREEN_BACKEND=KWayland KSCREEN_BACKEND_INPROCESS=0 timeout 10 \
    kscreen-doctor output.Virtual-0.scale.1.25 output.Virtual-1.position.1792,0 >"$work/kscreen.log" 2>&1
expected=$(printf 'Virtual-0 0,0 1792x1008 1.25\nVirtual-1 1792,0 1280x720 1.75')
Poll 10 OutputsAre "$expected"
Check "mixed: kscreen-doctor sets 1.25 beside 1.75 on the running KWin (${OUTPUTS//$'\n'/; })" [ "$OUTPUTS" = "$expected" ]
Poll 10 SurfacesAre "$(printf 'Virtual-0 3 2240 1260 1792 1008 150\nVirtual-1 3 2240 1260 1280 720 210')"
# At once, before a flash clears the screen anyway: no more characters of the 1.75 height on the
# first output than the 1.25 rain draws itself (one in twenty, or two).
Poll 15 Capture switched Virtual-0
Measure "$work/switched-Virtual-0.ppm"
old=$(awk -v h="${HEIGHT[1.75]}" '$1 == "heights" { for (i = 2; i <= NF; ++i) { split($i, p, ":"); if (p[1] == h) print p[2] } }' "$work/measure")
Check "mixed: nothing drawn at 1.75 is left on the output now at 1.25 (${old:-0} of $(Field marks) characters ${HEIGHT[1.75]} px tall)" \
    [ $((${old:-0} * 20)) -le $(($(Field marks) + 40)) ]
Check "mixed: both outputs show rain and not one pixel of the window" Poll 20 ShowsRainOnly Virtual-0 Virtual-1
PeakCaptures Virtual-0 Virtual-1
RainChecks 1.25 Virtual-0 1792 1008
RainChecks 1.75 Virtual-1 1280 720
kill -TERM $PID
EndCheck "mixed: SIGTERM" 0
Check "mixed: after SIGTERM both outputs show the window again, with no rain" \
    Poll 10 ShowsWindow Virtual-0 Virtual-1

# KWin's end closes the connection: the saver ends with it, cleanly.
StartSaver samples
Poll 20 ShowsRainOnly Virtual-0 Virtual-1
kill -KILL "$KWIN_PID"
EndCheck "KWin's end (the connection closing)" 0
Check "KWin's end: nothing on stderr" [ ! -s "$work/err" ]

echo "INFO: the tall characters' heights (90th percentile)${HEIGHTS}"

Summary
