#!/usr/bin/env bash
# The saver on two outputs of headless sway at scales 1 and 2 (1280 x 720 beside 2560 x 1440, both
# 1280 x 720 in sway's layout): by default each output shows a rain of its own, laid out to it as
# the headless renderer lays one screen of that size and scale out (the lit sphere measured on each
# output's screenshot as a person sees it), the 2x one drawn for its own pixels, not doubled; with
# -span one rain across both, each output showing its part as one screen of both shows it. With no
# output left at all (both unplugged, through wayland_proxy), nothing is computed: no CPU tick and no
# wake-up over 10 s, until an output comes and the rain goes on there.
# Usage: wayland_monitors_e2e.sh BUILD_DIR VIRTUAL_POINTER WAYLAND_PROXY PICTURE_MEASURE
# WAYLAND_E2E_KEEP=DIR keeps the screenshots there.
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
build=$1
virtual_pointer=$2
proxy=$3
measure=$4
. "$here/wayland_lib.sh"

faketime=$(ls /usr/lib/*/faketime/libfaketime.so.1 2>/dev/null | head -n 1)
[ -n "$faketime" ] || { echo "SKIP: libfaketime is not installed (Debian: faketime)"; exit 77; }

StartSway "output HEADLESS-1 resolution 1280x720 position 0 0 scale 1" || exit 1
AddOutput HEADLESS-2 resolution 2560x1440 position 1280 0 scale 2 || exit 1
PlugPointer || exit 1

# The sphere alone, so that every image the clock picks is the one measured.
mkdir "$work/sphere"
cp "$build/SorvaneBMP/sphere.bmp" "$work/sphere/"
chmod -R a+rX "$work/sphere"
SAVER_DIR=$(SaverFolder "$build" empty)
CLEANUP+=("rm -rf '$SAVER_DIR'")
chmod -R a+rX "$SAVER_DIR"

# RunSaver OPTIONS...: the saver on the sphere, its clock starting at 12:00:27 (libfaketime) as the
# references' does (the clock seeds each image's length), a sanitized build told that the library
# may come before its runtime; PID.
RunSaver() {
    StartAsUser env LD_PRELOAD="$faketime" FAKETIME="@2026-12-13 12:00:27" NO_FAKE_STAT=1 \
        ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0" \
        "$SAVER_DIR/sorvane" -images "$work/sphere" "$@" >"$work/out" 2>"$work/err"
}

# Near A B: within 40 pixels of each other.
Near() { [ $(($1 - $2)) -le 40 ] && [ $(($2 - $1)) -le 40 ]; }

# PeakShots OUTPUT...: the brightest of some seconds of each output's screenshots, pixel by pixel,
# leaving out any shot of a flash, into $work/peak-OUTPUT.png (see monitors_e2e.sh).
PeakShots() {
    local output i lit width height
    local -A shots
    for i in $(seq 14); do
        for output in "$@"; do
            Shot "$work/shot-$output-$i.png" "$output" || continue
            read -r width height < <(identify -format '%w %h' "$work/shot-$output-$i.png")
            lit=$(Lit "$work/shot-$output-$i.png")
            [ $((lit * 10)) -lt $((width * height * 4)) ] && shots[$output]+="$work/shot-$output-$i.png "
        done
        sleep 0.4
    done
    for output in "$@"; do
        # shellcheck disable=SC2086
        convert ${shots[$output]} -evaluate-sequence max "$work/peak-$output.png"
    done
}

# A rain on each output.
read -r r1l r1t r1r r1b < <(SphereReference 1280x720 1)
read -r r2l r2t r2r r2b < <(SphereReference 2560x1440 2)
RunSaver
Check "each its own: rain on both outputs" Poll 20 ShowsRain HEADLESS-1 HEADLESS-2
PeakShots HEADLESS-1 HEADLESS-2
read -r l t r b < <(Extent "$work/peak-HEADLESS-1.png")
Check "each its own, 1x: the whole top of the sphere, as one 1280 x 720 screen shows it ($r1l $r1t $r1r $r1b; shown $l $t $r $b)" \
    eval 'Near $l $r1l && Near $r $r1r && Near $b $r1b'
read -r l t r b < <(Extent "$work/peak-HEADLESS-2.png")
Check "each its own, 2x: the whole top of the sphere, as one 2560 x 1440 screen at scale 2 shows it ($r2l $r2t $r2r $r2b; shown $l $t $r $b)" \
    eval 'Near $l $r2l && Near $r $r2r && Near $b $r2b'
# Sharp: one moment's rain, not the peak, held against a doubling of half its pixels.
Sharp() {
    Shot "$work/sharp.png" HEADLESS-2 && [ "$(Lit "$work/sharp.png")" -gt 20000 ] &&
        read -r UNIFORM BLOCKS < <("$measure" "$work/sharp.png" | awk '$1 == "uniform_blocks" { print $2, $3 }') &&
        [ "$BLOCKS" -gt 1000 ] && [ $((UNIFORM * 2)) -lt "$BLOCKS" ]
}
Check "each its own, 2x: drawn for the output's pixels, not doubled" Poll 10 Sharp
echo "INFO: 2x output: $UNIFORM of $BLOCKS lit 2 x 2 blocks of one colour"
[ -n "${WAYLAND_E2E_KEEP:-}" ] && cp "$work/peak-HEADLESS-1.png" "$WAYLAND_E2E_KEEP/sway-each-1x.png" &&
    cp "$work/peak-HEADLESS-2.png" "$WAYLAND_E2E_KEEP/sway-each-2x.png"
Click 100 100
EndCheck "each its own: a click" 0

# One rain across both.
read -r s1l s1t s1r s1b < <(SphereReference 2560x720 1 1280x720+0+0)
read -r s2l s2t s2r s2b < <(SphereReference 5120x1440 2 2560x1440+2560+0)
RunSaver -span
Check "-span: rain on both outputs" Poll 20 ShowsRain HEADLESS-1 HEADLESS-2
PeakShots HEADLESS-1 HEADLESS-2
read -r l1 t1 r1 b1 < <(Extent "$work/peak-HEADLESS-1.png")
read -r l2 t2 r2 b2 < <(Extent "$work/peak-HEADLESS-2.png")
Check "-span: the sphere meets where the outputs meet (1x lit from $l1 to $r1 of 1280, 2x from $l2 to $r2 of 2560)" \
    eval '[ $r1 -ge 1275 ] && [ $l2 -le 10 ]'
Check "-span: the 1x output shows its part as one 2560 x 720 screen shows it ($s1l to $s1r; shown $l1 to $r1)" \
    eval 'Near $l1 $s1l && Near $b1 $s1b'
Check "-span: the 2x output shows its part as one 5120 x 1440 screen at scale 2 shows it ($s2l to $s2r; shown $l2 to $r2)" \
    eval 'Near $r2 $s2r && Near $b2 $s2b'
[ -n "${WAYLAND_E2E_KEEP:-}" ] && cp "$work/peak-HEADLESS-1.png" "$WAYLAND_E2E_KEEP/sway-span-1x.png" &&
    cp "$work/peak-HEADLESS-2.png" "$WAYLAND_E2E_KEEP/sway-span-2x.png"
Click 100 100
EndCheck "-span: a click" 0

# No output at all: both unplugged, as wayland_proxy tells the saver; then a new one.
NoSurfaces() { [ "$(Surfaces '*')" = 0 ]; }
CpuTicks() { awk '{ sub(/.*\) /, ""); print $12 + $13 }' "/proc/$1/stat"; }
Wakeups() { awk '/^voluntary_ctxt_switches/ { print $2 }' "/proc/$1/status"; }
StartProxiedSaver
Check "through the proxy: rain on both outputs" Poll 20 ShowsRain HEADLESS-1 HEADLESS-2
ProxyAsk "remove 1"
ProxyAsk "remove 2"
Check "no output: no surface is left" Poll 10 NoSurfaces
Poll 5 grep -q poll "/proc/$PID/wchan"
ticks=$(CpuTicks $PID) wakeups=$(Wakeups $PID)
sleep 10
ticks=$(($(CpuTicks $PID) - ticks)) wakeups=$(($(Wakeups $PID) - wakeups))
Check "no output: the saver waits, with no CPU tick and no wake-up in 10 s ($ticks ticks, $wakeups wake-ups)" \
    eval 'kill -0 $PID && [ $ticks = 0 ] && [ $wakeups = 0 ]'
AddOutput HEADLESS-3 resolution 1280x720 position 3840 0 scale 1
ShowsSomeRain() { RAIN_LEAST=100 ShowsRain "$@"; }
Check "an output comes: the rain goes on there" Poll 20 ShowsSomeRain HEADLESS-3
kill -TERM $PID
EndCheck "SIGTERM once the output came" 0
Check "nothing on stderr" [ ! -s "$work/err" ]

# What this sway does with "output NAME disable" on its headless back end: wlroots refuses it
# ("Failed to commit output"), sway still lists the output as active, and the rain stays on it.
StartSaver samples
Poll 20 ShowsRain HEADLESS-1 HEADLESS-2
AsUser swaymsg output HEADLESS-1 disable >/dev/null
sleep 1
active=$(AsUser swaymsg -t get_outputs | jq -r '.[] | select(.name == "HEADLESS-1") | .active')
echo "INFO: after 'output HEADLESS-1 disable' sway says HEADLESS-1 is active: $active; its log: $(grep -c 'Failed to commit output HEADLESS-1' "$work/sway.log") refusal(s)"
AsUser swaymsg output HEADLESS-1 enable >/dev/null
kill -TERM $PID
EndCheck "SIGTERM" 0

Summary
