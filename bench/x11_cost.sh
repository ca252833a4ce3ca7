#!/usr/bin/env bash
# The saver's and the X server's CPU, side by side: two builds (a before and an after) run in turn
# on a fresh Xvfb each, round after round, so that the machine's load falls on both alike. Each run
# counts the CPU time of the second half only (start-up left out), in nanoseconds from
# /proc/PID/schedstat, where /usr/bin/time and /proc/PID/stat count in 10 ms ticks. Prints one line
# a run and the machine's load before each round.
#
# What a run costs depends most on what it shows: the image the clock picks, how long it stays and
# how large its bright characters are. So each round shows both builds the same: the saver's clock
# is set (libfaketime, Debian's faketime) to a start time of its own for each round, on any one
# day, from which the image, the budget and the rain follow alike. Files' times are left true
# (NO_FAKE_STAT): the kept glyphs name the font file's time, and a shifted one would make every run
# render them anew. Each build keeps its own glyphs between runs (two builds may write different
# glyph file formats), and a first pass runs every round's start once for each, as a user's
# earlier runs would have: the figures are of a saver whose every size is already rendered.
# Without libfaketime the rounds show what the real clock picks, and only many rounds compare.
#
# With X11_FLOORS set (modes of bench/x11_floor.cpp, such as "sleep sync painted"), each round also
# runs that small client in each mode after the two builds: what showing cells at the rain's pace
# costs a program that does nothing else, measured beside the builds (its cells scaled with DPI).
#
# Usage: [X11_FLOORS="MODE ..."] bench/x11_cost.sh BUILD_A BUILD_B [ROUNDS] [SECONDS] [WxH] [DPI]
#        (defaults: 5 rounds of 20 s at 1920x1080, the desktop at 96 dpi; 192 is 200 %)
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../tests/e2e/lib.sh"
builds=("$1" "$2")
rounds=${3:-5}
seconds=${4:-20}
size=${5:-1920x1080}
dpi=${6:-}
half=$(awk -v s="$seconds" 'BEGIN { print s / 2 }')
caches=("$(mktemp -d)" "$(mktemp -d)")
CLEANUP+=("rm -rf '${caches[0]}' '${caches[1]}'")
faketime=$(ls /usr/lib/*/faketime/libfaketime.so.1 2>/dev/null | head -n 1)
[ -n "$faketime" ] || echo "libfaketime not found (apt-get install faketime): each round shows what the clock picks"
# Start times a round: their hours times seconds seed the picker, so each shows something else.
starts=(10:00:07 11:00:13 13:00:23 15:00:41 17:00:11 19:00:53 21:00:37 23:00:29)

floors=(${X11_FLOORS:-})
if [ ${#floors[@]} -gt 0 ]; then
    floor_dir=$(mktemp -d)
    CLEANUP+=("rm -rf '$floor_dir'")
    c++ -O2 -o "$floor_dir/x11_floor" "$here/x11_floor.cpp" -lX11 -lXext || exit 1
    known=" $("$floor_dir/x11_floor" --modes) "
    for mode in "${floors[@]}"; do
        [[ $known == *" $mode "* ]] || { echo "X11_FLOORS: no mode $mode; the modes:$known" >&2; exit 2; }
    done
    # Its cells as large as the rain's at the desktop's scale (192 dpi: twice as wide and tall).
    floor_scale=$(( (${dpi:-96} + 48) / 96 ))
fi

Nanoseconds() { awk '{ print $1 }' "/proc/$1/schedstat"; }

# Run INDEX START: one run of build INDEX on a display of its own, its clock starting at START;
# an INDEX of floor:MODE runs the floor client in that mode instead.
Run() {
    local build dir saver s0 x0 s1 x1
    local clock=()
    [ -n "$faketime" ] && clock=(LD_PRELOAD="$faketime" FAKETIME="@2026-12-13 $2" NO_FAKE_STAT=1)
    StartXvfb "$size" || return 1
    [ -n "$dpi" ] && echo "Xft.dpi: $dpi" | xrdb -merge
    case $1 in
    floor:*)
        build="floor client, ${1#floor:}"
        "$floor_dir/x11_floor" "${1#floor:}" 100 "$floor_scale" &
        ;;
    *)
        build=${builds[$1]}
        dir=$(SaverFolder "$build" samples)
        env XDG_CACHE_HOME="${caches[$1]}" "${clock[@]}" "$dir/sorvane" 2>/dev/null &
        ;;
    esac
    saver=$!
    sleep "$half"
    s0=$(Nanoseconds $saver)
    x0=$(Nanoseconds "$XVFB_PID")
    sleep "$half"
    s1=$(Nanoseconds $saver)
    x1=$(Nanoseconds "$XVFB_PID")
    case $1 in
    floor:*) kill $saver; wait $saver 2>/dev/null ;;
    *)
        xdotool click 1
        WaitExit $saver 5
        [ "$CODE" = running ] && kill $saver
        ;;
    esac
    kill "$XVFB_PID"
    wait "$XVFB_PID" 2>/dev/null
    awk -v s=$((s1 - s0)) -v x=$((x1 - x0)) -v h="$half" -v what="$build" 'BEGIN {
        printf "%-40s saver %5.2f %%  X server %5.2f %%  together %5.2f %% of a core\n",
            what, s / h / 1e7, x / h / 1e7, (s + x) / h / 1e7 }'
}

# StartOf ROUND: the clock's start time for that round.
StartOf() { echo "${starts[$((($1 - 1) % ${#starts[@]}))]}"; }

# The first pass renders and keeps the glyphs each round will draw (its figures are not printed).
for round in $(seq "$rounds"); do
    for index in 0 1; do Run $index "$(StartOf "$round")" >/dev/null; done
done
for round in $(seq "$rounds"); do
    echo "round $round, $(uptime | sed 's/.*\(load average\)/\1/')"
    for index in 0 1; do Run $index "$(StartOf "$round")"; done
    for mode in "${floors[@]}"; do Run "floor:$mode" "$(StartOf "$round")"; done
done
