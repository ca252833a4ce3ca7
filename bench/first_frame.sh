#!/usr/bin/env bash
# Start-up of the real saver: how long after its process starts the first frame of rain is on
# screen, over a number of runs on a virtual 1920 x 1080 display. Prints each run's figure and the
# median. The figure comes from the saver's frame log (SORVANE_FRAME_LOG, see whole_process.sh):
# the first present after the process's start time, which the kernel keeps to its 10 ms tick.
#
# Usage: bench/first_frame.sh [BUILD_DIR] [RUNS] [SIZE]   (defaults: build-bench, 10, 1920x1080)
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../tests/e2e/lib.sh"
build=${1:-$here/../build-bench}
runs=${2:-10}
size=${3:-1920x1080}
work=$(mktemp -d)
CLEANUP+=("rm -rf '$work'")

StartXvfb "$size" || exit 1
dir=$(SaverFolder "$build" samples)
figures=()
for run in $(seq "$runs"); do
    rm -f "$work/frames"
    SORVANE_FRAME_LOG="$work/frames" "$dir/sorvane" 2>"$work/err" &
    pid=$!
    # A first frame, then a little rain, so that the run is an ordinary one.
    for _ in $(seq 100); do
        sleep 0.05
        [ -n "$(xwininfo -root -tree 2>/dev/null | grep -F '"Form1"')" ] && break
    done
    sleep 0.5
    kill -TERM $pid
    WaitExit $pid 5
    [ "$CODE" = 0 ] || { echo "run $run ended with $CODE:" >&2; cat "$work/err" >&2; exit 1; }
    read -r _ first <<<"$(grep '^first_present_ms ' "$work/frames")"
    echo "run $run: first frame after $first ms"
    figures+=("$first")
done
printf '%s\n' "${figures[@]}" | sort -n | awk '{ v[NR] = $1 } END {
    m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
    printf "median of %d runs: %.0f ms (min %.0f, max %.0f)\n", NR, m, v[1], v[NR] }'
