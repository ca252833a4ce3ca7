#!/usr/bin/env bash
# What the rain costs while it is seen, the display server's share included: the saver plus Xvfb
# on one X screen against the saver plus headless sway (pixman, software like Xvfb) with the same
# number of pixels on one output and on two, and on the two 1280 x 720 outputs of earlier
# measurements. The set-ups take turns, round after round, so that the machine's load falls on all
# of them alike. Each run waits WARM seconds, then counts the saver's and the server's CPU time
# (/proc/PID/schedstat, in nanoseconds) over SECONDS; the machine's load average is printed with
# each round. As in bench/x11_cost.sh, every run of a round starts the saver's clock at the same
# time (libfaketime, where installed), so that all of them show the same image, budget and rain.
#
# Usage: [WAYLAND_SETUPS="1 4 ..."] bench/wayland_cost.sh [BUILD_DIR] [SECONDS] [ROUNDS] [WARM]
#        [EARLIER_BUILD_DIR]
#        (defaults: build, 20, 3, 5, none). With an earlier build, its saver takes turns on sway too
#        (one 1920 x 1080 output and two 1280 x 720), for a before and after. WAYLAND_SETUPS picks
#        set-ups by number: 0 X11, 1-3 sway (one 1920 x 1080, two 960 x 1080, two 1280 x 720),
#        4-5 the earlier build on sway (one 1920 x 1080, two 1280 x 720).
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
faketime=$(ls /usr/lib/*/faketime/libfaketime.so.1 2>/dev/null | head -n 1)
[ -n "$faketime" ] || echo "libfaketime not found (apt-get install faketime): each run shows what the clock picks"
# Start times a round, as bench/x11_cost.sh's.
starts=(10:00:07 11:00:13 13:00:23 15:00:41 17:00:11 19:00:53 21:00:37 23:00:29)
clock=()
Nanoseconds() { awk '{ print $1 }' "/proc/$1/schedstat"; }

# Measure SERVER_PID SAVER_PID: "saver% server% total%" over the run.
Measure() {
    sleep "$warm"
    local saver_before server_before
    saver_before=$(Nanoseconds "$2") server_before=$(Nanoseconds "$1")
    sleep "$seconds"
    local saver=$(($(Nanoseconds "$2") - saver_before)) server=$(($(Nanoseconds "$1") - server_before))
    awk -v a=$saver -v b=$server -v s="$seconds" \
        'BEGIN { printf "%.2f %.2f %.2f", a / s / 1e7, b / s / 1e7, (a + b) / s / 1e7 }'
}

RunX11() {
    StartXvfb 1920x1080 >/dev/null || return 1
    env XDG_CACHE_HOME="$work/x11-cache" "${clock[@]}" "$saver_dir/sorvane" 2>>"$work/err" &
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
    StartAsUser env XDG_CACHE_HOME="$cache" "${clock[@]}" "$saver_dir/sorvane" 2>>"$work/err"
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
setups=${WAYLAND_SETUPS:-$setups}
declare -A totals
for round in $(seq "$rounds"); do
    start=${starts[$(((round - 1) % ${#starts[@]}))]}
    [ -n "$faketime" ] && clock=(LD_PRELOAD="$faketime" FAKETIME="@2026-12-13 $start" NO_FAKE_STAT=1)
    echo "round $round (load average: $(cut -d' ' -f1-3 /proc/loadavg)${faketime:+, clock from $start})"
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
