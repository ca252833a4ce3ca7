#!/usr/bin/env bash
# The saver's and the X server's CPU, side by side: two builds (a before and an after) run in turn
# on a fresh Xvfb each, round after round, so that the machine's load falls on both alike. Each run
# counts the CPU time of the second half only (start-up and the glyph cache's filling left out),
# in nanoseconds from /proc/PID/schedstat, where /usr/bin/time and /proc/PID/stat count in 10 ms
# ticks. Prints one line a run and the machine's load before each round.
#
# Usage: bench/x11_cost.sh BUILD_A BUILD_B [ROUNDS] [SECONDS] [WxH] [DPI]
#        (defaults: 5 rounds of 20 s at 1920x1080, the desktop at 96 dpi; 192 is 200 %)
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../tests/e2e/lib.sh"
builds=("$1" "$2")
rounds=${3:-5}
seconds=${4:-20}
size=${5:-1920x1080}
dpi=${6:-}
half=$(awk -v s="$seconds" 'BEGIN { print s / 2 }')
cache=$(mktemp -d)
CLEANUP+=("rm -rf '$cache'")

Nanoseconds() { awk '{ print $1 }' "/proc/$1/schedstat"; }

# Run BUILD: one run of the saver of BUILD on a display of its own.
Run() {
    local dir saver s0 x0 s1 x1
    StartXvfb "$size" || return 1
    [ -n "$dpi" ] && echo "Xft.dpi: $dpi" | xrdb -merge
    dir=$(SaverFolder "$1" samples)
    XDG_CACHE_HOME=$cache "$dir/sorvane" 2>/dev/null &
    saver=$!
    sleep "$half"
    s0=$(Nanoseconds $saver)
    x0=$(Nanoseconds "$XVFB_PID")
    sleep "$half"
    s1=$(Nanoseconds $saver)
    x1=$(Nanoseconds "$XVFB_PID")
    xdotool click 1
    WaitExit $saver 5
    [ "$CODE" = running ] && kill $saver
    kill "$XVFB_PID"
    wait "$XVFB_PID" 2>/dev/null
    awk -v s=$((s1 - s0)) -v x=$((x1 - x0)) -v h="$half" -v what="$1" 'BEGIN {
        printf "%-40s saver %5.2f %%  X server %5.2f %%  together %5.2f %% of a core\n",
            what, s / h / 1e7, x / h / 1e7, (s + x) / h / 1e7 }'
}

# A first run of each fills the glyph cache, as a user's first run does.
for build in "${builds[@]}"; do seconds=2 half=1 Run "$build" >/dev/null; done
for round in $(seq "$rounds"); do
    echo "round $round, $(uptime | sed 's/.*\(load average\)/\1/')"
    for build in "${builds[@]}"; do Run "$build"; done
done
