#!/usr/bin/env bash
# What the rain costs while it is seen, the display server's share included: the saver plus Xvfb
# on one X screen against the saver plus headless sway (pixman, software like Xvfb) with the same
# number of pixels on one output and on two, and on the two 1280 x 720 outputs of earlier
# measurements. The set-ups take turns, round after round, so that the machine's load falls on all
# of them alike. Each run waits WARM seconds, then counts the saver's and the server's utime +
# stime (/proc/PID/stat) over SECONDS; the machine's load average is printed with each round.
#
# Usage: bench/wayland_cost.sh [BUILD_DIR] [SECONDS] [ROUNDS] [WARM] [EARLIER_BUILD_DIR]
#        (defaults: build, 20, 3, 5, none). With an earlier build, its saver takes turns on sway too
#        (one 1920 x 1080 output and two 1280 x 720), for a before and after.
# Prints one line a run and, at the end, the median of each set-up in % of one core.
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../tests/e2e/lib.sh"
build=$(cd "${1:-$here/../build}" && pwd)
seconds=${2:-20}
rounds=${3:-3}
warm=${4:-5}
earlier=${5:+$(cd "$5" && pwd)}
virtual_pointer=/nonexistent
. "$here/../tests/e2e/wayland_lib.sh"

. "$here/process_figures.sh"
saver_dir=$(SaverFolder "$build" samples)
chmod -R a+rX "$saver_dir"
if [ -n "$earlier" ]; then
    earlier_dir=$(SaverFolder "$earlier" samples)
    chmod -R a+rX "$earlier_dir"
fi
bare_session=("${session[@]}")

# Measure SERVER_PID SAVER_PID: "saver% server% total%" over the run.
Measure() {
    sleep "$warm"
    local saver_before server_before
    saver_before=$(Ticks "$2") server_before=$(Ticks "$1")
    sleep "$seconds"
    local saver=$(($(Ticks "$2") - saver_before)) server=$(($(Ticks "$1") - server_before))
    awk -v a=$saver -v b=$server -v hz=$hz -v s="$seconds" \
        'BEGIN { printf "%.2f %.2f %.2f", 100 * a / hz / s, 100 * b / hz / s, 100 * (a + b) / hz / s }'
}

RunX11() {
    StartXvfb 1920x1080 >/dev/null || return 1
    XDG_CACHE_HOME="$work/x11-cache" "$saver_dir/sorvane" 2>>"$work/err" &
    local saver=$!
    Measure "$XVFB_PID" "$saver"
    kill "$saver"
    wait "$saver" 2>/dev/null
    kill "$XVFB_PID"
    wait "$XVFB_PID" 2>/dev/null
    unset DISPLAY
}

# RunSway CONFIG [OUTPUT GEOMETRY...]: sway with that first output, and one more if given; the saver
# from SAVER (this build's unless set).
RunSway() {
    local saver_dir=${SAVER:-$saver_dir}
    session=("${bare_session[@]}")
    StartSway "$1" >/dev/null || return 1
    if [ $# -gt 1 ]; then
        AddOutput "${@:2}" || return 1
    fi
    # Each build keeps its glyphs in a file of its own: two builds may write different formats, and
    # each would then reject the other's and render its glyphs again while measured.
    local cache=$work/cache-this
    [ -n "${SAVER:-}" ] && cache=$work/cache-earlier
    StartAsUser env XDG_CACHE_HOME="$cache" "$saver_dir/sorvane" 2>>"$work/err"
    local saver=$PID
    Measure "$SWAY_PID" "$saver"
    kill "$saver"
    wait "$saver" 2>/dev/null
    kill "$SWAY_PID"
    wait "$SWAY_PID" 2>/dev/null
}

names=("X11, Xvfb 1920x1080" "sway, one 1920x1080" "sway, two 960x1080" "sway, two 1280x720")
setups="0 1 2 3"
if [ -n "$earlier" ]; then
    names+=("earlier: one 1920x1080" "earlier: two 1280x720")
    setups+=" 4 5"
fi
declare -A totals
for round in $(seq "$rounds"); do
    echo "round $round (load average: $(cut -d' ' -f1-3 /proc/loadavg))"
    for i in $setups; do
        case $i in
        0) figures=$(RunX11) ;;
        1) figures=$(RunSway "output HEADLESS-1 resolution 1920x1080") ;;
        2) figures=$(RunSway "output HEADLESS-1 resolution 960x1080 position 0 0" \
            HEADLESS-2 resolution 960x1080 position 960 0) ;;
        3) figures=$(RunSway "output HEADLESS-1 resolution 1280x720 position 0 0" \
            HEADLESS-2 resolution 1280x720 position 1280 0) ;;
        4) figures=$(SAVER=$earlier_dir RunSway "output HEADLESS-1 resolution 1920x1080") ;;
        5) figures=$(SAVER=$earlier_dir RunSway "output HEADLESS-1 resolution 1280x720 position 0 0" \
            HEADLESS-2 resolution 1280x720 position 1280 0) ;;
        esac
        read -r saver server total <<<"$figures"
        printf '  %-22s saver %5s %%  server %5s %%  together %5s %% of a core\n' "${names[$i]}" "$saver" "$server" "$total"
        totals[$i]+="$total "
    done
done
echo "medians over $rounds rounds of $seconds s (saver plus server, % of one core):"
for i in $setups; do
    printf '  %-22s %s\n' "${names[$i]}" "$(tr ' ' '\n' <<<"${totals[$i]}" | grep . | sort -n |
        awk '{ v[NR] = $1 } END { printf "%.2f (runs: %s)", NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2, NR }')"
done
if [ -s "$work/err" ]; then
    echo "stderr of the savers:"
    cat "$work/err"
fi
