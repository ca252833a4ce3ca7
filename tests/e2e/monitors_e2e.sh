#!/usr/bin/env bash
# The saver on two monitors: an X server (Xorg with its dummy video driver) whose screen is two
# 800 x 600 monitors side by side, as RandR tells clients. On its own the saver covers both, a rain
# on each laid out to that monitor: each shows the whole top of the sphere, measured on the
# screenshot as a person sees it (the lit sphere centred on the monitor, its lower edge above the
# monitor's), and as the monitors are of one size they show the same rain, pixel for pixel. -span
# gives one rain across both: the sphere split at the bezel, a low dome cut by the bottom, its halves
# each other's mirror. Both at 96 dpi and on a desktop at 200 % (Xft.dpi 192), without a window
# manager and under openbox. A monitor switched off with xrandr while it runs takes its part of the
# window with it and the other rains on; switched on again, it gets a rain of its own; with every
# monitor off nothing is computed (no CPU tick, no wake-up over 10 s) until one is on again. A
# message shows whole on each monitor.
# Xvfb has one RandR output, and its Xinerama screens overlap: two real monitors need Xorg.
# Usage: monitors_e2e.sh BUILD_DIR MESSAGE_LINES_PROGRAM PICTURE_MEASURE
# MONITORS_E2E_KEEP=DIR keeps the screenshots there.
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
build=$1
message_lines=$2
measure=$3
work=$(mktemp -d)
CLEANUP+=("rm -rf '$work'")

if ! CanStartTwoMonitors; then
    echo "SKIP: two monitors need Xorg with the dummy driver (xserver-xorg-video-dummy), run as root"
    exit 0
fi

StartTwoMonitors || exit 1
monitors=$(xrandr --listmonitors | head -n 1)
Check "the X server shows two monitors ($monitors)" [ "$monitors" = "Monitors: 2" ]

# The sphere alone, so that every image the clock picks is the one measured.
mkdir "$work/sphere"
cp "$build/SorvaneBMP/sphere.bmp" "$work/sphere/"
dir=$(SaverFolder "$build" samples)
Left=800x600+0+0
Right=800x600+800+0

# StartSaver OPTIONS...: the saver on the sphere; PID. Its clock starts at 12:00:27 (libfaketime,
# Debian's faketime), as the headless references' does: the clock seeds each image's length, and an
# image that lasts a few frames never shows the whole sphere. A sanitized build is told that the
# preloaded library may come before its runtime.
faketime=$(ls /usr/lib/*/faketime/libfaketime.so.1 2>/dev/null | head -n 1)
Check "libfaketime is there (Debian: faketime) to set the saver's clock" [ -n "$faketime" ]
StartSaver() {
    LD_PRELOAD="$faketime" FAKETIME="@2026-12-13 12:00:27" NO_FAKE_STAT=1 \
        ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0" "$dir/sorvane" -images "$work/sphere" "$@" 2>"$work/err" &
    PID=$!
}
# EndSaver WHAT: a click on the right monitor ends it with exit code 0.
EndSaver() {
    xdotool mousemove 1200 300 click 1
    WaitExit $PID 3
    [ "$CODE" = running ] && kill $PID
    Check "$1: a click ends it with exit code 0 (got $CODE)" [ "$CODE" = 0 ]
}

# PeakShot FILE: the brightest of some seconds of screenshots, pixel by pixel, leaving out any shot
# of a flash (most of the screen lit): the sphere as the rain draws it over a while, rather than
# the moment one screenshot catches (after each flash the rain starts again from black).
PeakShot() {
    local shots=() i lit
    for i in $(seq 16); do
        Screenshot "$work/peak-$i.png"
        lit=$(Lit "$work/peak-$i.png")
        [ "$lit" -lt 300000 ] && shots+=("$work/peak-$i.png")
        sleep 0.5
    done
    convert "${shots[@]}" -evaluate-sequence max "$1"
}

# Near A B: within 30 pixels of each other.
Near() { [ $(($1 - $2)) -le 30 ] && [ $(($2 - $1)) -le 30 ]; }

# EachMonitorsOwn WHAT SCALE: a rain on each monitor, laid out to it.
EachMonitorsOwn() {
    local what=$1 side l t r b rl rt rr rb
    read -r rl rt rr rb < <(SphereReference 800x600 "$2")
    StartSaver
    WaitWindow Form1 10 >/dev/null
    PeakShot "$work/each.png"
    for side in Left Right; do
        read -r l t r b < <(Extent "$work/each.png" "${!side}")
        Check "$what, $side: the whole top of the sphere, centred ($l $t $r $b: the lit part from x $l to $r of 800, down to $b of 600)" \
            eval '[ "$l" -ge 40 ] && [ "$r" -le 760 ] && [ $((l - (800 - r))) -le 60 ] && [ $(((800 - r) - l)) -le 60 ] && [ "$b" -le 560 ] && [ "$b" -ge 300 ]'
        Check "$what, $side: as one 800 x 600 screen at scale $2 shows it ($rl $rt $rr $rb; shown $l $t $r $b)" \
            eval 'Near $l $rl && Near $r $rr && Near $b $rb'
    done
    # Monitors of one size show the same rain. Two screenshots' halves are compared until they hold
    # the same moment (the server may show one monitor's part of a frame before the other's).
    SameHalves() {
        Screenshot "$work/same.png"
        convert "$work/same.png" -crop "$Left" +repage "$work/same-left.png"
        convert "$work/same.png" -crop "$Right" +repage "$work/same-right.png"
        [ "$(GreenPixels "$work/same-left.png")" -gt 1000 ] &&
            [ "$(compare -metric AE "$work/same-left.png" "$work/same-right.png" null: 2>&1)" = 0 ]
    }
    Check "$what: both monitors show the same rain, pixel for pixel" Poll 10 SameHalves
    [ -n "${MONITORS_E2E_KEEP:-}" ] && cp "$work/each.png" "$MONITORS_E2E_KEEP/x11-each-${what// /}.png"
    EndSaver "$what"
}

# Spanned WHAT SCALE: one rain across both.
Spanned() {
    local what=$1 ll lt lr lb rl rt rr rb fl ft fr fb
    read -r fl ft fr fb < <(SphereReference 1600x600 "$2")
    StartSaver -span
    WaitWindow Form1 10 >/dev/null
    PeakShot "$work/span.png"
    read -r ll lt lr lb < <(Extent "$work/span.png" "$Left")
    read -r rl rt rr rb < <(Extent "$work/span.png" "$Right")
    Check "$what, -span: the sphere meets at the bezel (left monitor lit from $ll to $lr, right one from $rl to $rr)" \
        eval '[ "$lr" -ge 795 ] && [ "$rl" -le 5 ]'
    Check "$what, -span: its halves mirror each other ($ll from the left edge, $((800 - rr)) from the right)" \
        eval '[ $((ll - (800 - rr))) -le 60 ] && [ $(((800 - rr) - ll)) -le 60 ] && [ "$ll" -ge 100 ]'
    Check "$what, -span: a low dome, cut by the bottom (down to $lb and $rb of 600)" \
        eval '[ "$lb" -ge 590 ] && [ "$rb" -ge 590 ]'
    Check "$what, -span: as one 1600 x 600 screen at scale $2 shows it (from $fl to $fr; shown from $ll to $((800 + rr)))" \
        eval 'Near $ll $fl && Near $((800 + rr)) $fr'
    [ -n "${MONITORS_E2E_KEEP:-}" ] && cp "$work/span.png" "$MONITORS_E2E_KEEP/x11-span-${what// /}.png"
    EndSaver "$what -span"
}

EachMonitorsOwn "no window manager, 96 dpi" 1
Spanned "no window manager, 96 dpi" 1
echo "Xft.dpi: 192" | xrdb -merge
EachMonitorsOwn "no window manager, 200 %" 2
Spanned "no window manager, 200 %" 2
xrdb -remove

StartOpenbox || exit 1
EachMonitorsOwn "openbox" 1
Spanned "openbox" 1

# A monitor switched off and on again while the saver runs.
WindowIs() { [ "$(WaitWindow Form1 1 | cut -d' ' -f2-)" = "$1" ]; }
CpuTicks() { awk '{ sub(/.*\) /, ""); print $12 + $13 }' "/proc/$1/stat"; }
Wakeups() { awk '/^voluntary_ctxt_switches/ { print $2 }' "/proc/$1/status"; }
StartSaver
WaitGreen "$work/shot.png" 15 "$Left" "$Right"
xrandr --output DUMMY1 --off
Check "one monitor off: the window is over the other alone" Poll 5 WindowIs "800 600 0 0"
Check "one monitor off: the other rains on" DrawsOn $PID "$work/on" 10
Screenshot "$work/one.png"
width=$(identify -format %w "$work/one.png")
if [ "$width" -gt 800 ]; then
    Check "one monitor off: nothing of the saver is left where it was ($(GreenPixels "$work/one.png" "$Right") green pixels)" \
        [ "$(GreenPixels "$work/one.png" "$Right")" -lt 50 ]
else
    Pass "one monitor off: the screen is its one monitor ($width px wide), nothing left beside it"
fi
xrandr --output DUMMY1 --mode 800x600 --right-of DUMMY0
xrandr >/dev/null
Check "the monitor on again: the window covers both" Poll 5 WindowIs "1600 600 0 0"
Check "the monitor on again: rain on both" WaitGreen "$work/shot.png" 15 "$Left" "$Right"

# Every monitor off: nothing to show, nothing computed, no timer; then on again.
xrandr --output DUMMY0 --off --output DUMMY1 --off
Poll 5 eval '[ "$(xrandr --listmonitors | head -n 1)" = "Monitors: 0" ]'
Poll 5 grep -q poll "/proc/$PID/wchan"
ticks=$(CpuTicks $PID) wakeups=$(Wakeups $PID)
sleep 10
ticks=$(($(CpuTicks $PID) - ticks)) wakeups=$(($(Wakeups $PID) - wakeups))
Check "no monitor: no CPU tick and no wake-up in 10 s ($ticks ticks, $wakeups wake-ups)" \
    eval '[ $ticks = 0 ] && [ $wakeups = 0 ]'
xrandr --output DUMMY0 --mode 800x600 --output DUMMY1 --mode 800x600 --right-of DUMMY0
xrandr >/dev/null
Check "monitors on again: the rain goes on, on both" WaitGreen "$work/shot.png" 15 "$Left" "$Right"
EndSaver "after the monitors came and went"
Check "nothing on stderr" [ ! -s "$work/err" ]

# The message is on each monitor, in the lines worked out for one monitor, not across the two.
dir=$(SaverFolder "$build" empty)
"$dir/sorvane" 2>"$work/err" &
pid=$!
text=$(MessageText)
CheckMessageShot "the left monitor" "$work/left.png" 1 "$text" "$Left"
CheckMessageShot "the right monitor" "$work/right.png" 1 "$text" "$Right"
xdotool key Return
WaitExit $pid 3
[ "$CODE" = running ] && kill $pid
Check "the message dismissed: exit code 2 (got $CODE)" [ "$CODE" = 2 ]

Summary
