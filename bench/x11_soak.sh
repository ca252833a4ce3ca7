#!/usr/bin/env bash
# Endurance on X11: the saver runs full screen on Xvfb (1920 x 1080) for MINUTES, while a window is
# put over it and taken away again COVERS times along the way (each time the saver repaints what was
# covered), and its resident memory, open file descriptors and CPU (with the X server's) are logged
# once a minute with the frames it has shown. Ends with the saver ended by a click and a verdict on
# what grew. Xvfb has no DPMS, so the screen cannot go off here; bench/wayland_soak.sh does that on
# Wayland.
#
# Usage: bench/x11_soak.sh [BUILD_DIR] [MINUTES] [COVERS] [LOG_FILE]
#        (defaults: build, 60, 100, none: the log goes to stdout only)
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../tests/e2e/lib.sh"
build=$(cd "${1:-$here/../build}" && pwd)
minutes=${2:-60}
covers=${3:-100}
log=${4:-/dev/null}
work=$(mktemp -d)
CLEANUP+=("rm -rf '$work'")

. "$here/soak_lib.sh"
Presents() { sed -n 's/^presents //p' "$work/frames" 2>/dev/null || echo 0; }

StartXvfb 1920x1080 || exit 1
dir=$(SaverFolder "$build" samples)
XDG_CACHE_HOME=$work/cache SORVANE_FRAME_LOG="$work/frames" "$dir/sorvane" 2>"$work/err" &
saver=$!
Poll 20 eval '[ "$(Presents)" -gt 10 ]' || { Say "the saver shows nothing"; exit 1; }

interval=$((minutes * 60000 / covers))
cover=0 failed=0
SoakValues() { printf '%6s  %6s  %6s' "$(Presents)" $cover $failed; }
Say "$covers covers in $minutes min"
SoakStart $saver "$XVFB_PID" xserver frames covers failed

# Cover: a window over the saver's middle until it is mapped, then gone; the saver must go on
# showing frames afterwards.
Cover() {
    local before window
    xmessage -geometry 600x300+660+390 "covering the saver" &
    window=$!
    Poll 10 eval 'xdotool search --name "^xmessage$" >/dev/null 2>&1'
    kill $window
    wait $window 2>/dev/null
    before=$(Presents)
    Poll 10 eval '[ "$(Presents)" -gt '"$((before + 2))"' ]'
}

SoakStep() {
    if [ $cover -lt "$covers" ] && [ "$1" -ge $((soak_start + cover * interval)) ]; then
        Cover || { failed=$((failed + 1)); Say "cover $cover failed"; }
        cover=$((cover + 1))
    fi
}
SoakRun "$minutes"

running=no
kill -0 $saver 2>/dev/null && running=yes
xdotool mousemove 100 100 click 1
WaitExit $saver 5
[ "$CODE" = running ] && kill $saver
Say "saver still running at the end: $running; a click then ended it with exit code $CODE"
Say "covers: $cover of $covers, $failed failed"
SoakVerdict "$work/err"
