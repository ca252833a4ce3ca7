#!/usr/bin/env bash
# How long Wine takes to clear a full-screen window away, by each way of taking it away
# (tests/wine/window_removal.cpp), on Xorg's dummy driver as two 800 x 600 monitors with no window
# manager (and with openbox when asked). A green topmost popup covers the second monitor; then
# either it is told to go ("asked"), or the monitor is removed with xrandr and it is told to go at
# once ("xrandr"). Measured from the request, by polling: "clear", the area of the monitor no longer
# green on a screenshot (asked only: a removed monitor has no area); "gone", no shown window of the
# program on the X display reaching past the first monitor (as the saver's monitor scenario
# measures it); "call", how long the call itself took in the program. Prints each trial and the
# medians in seconds. Needs root, Xorg with the dummy driver, wine, ImageMagick, x11-utils, xrandr.
# Usage: bench/wine_window_removal.sh [WINDOWS_BUILD_DIR] [TRIALS] [WAY...]  (WM=openbox for openbox)
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../tests/e2e/lib.sh"

build_dir=$(realpath "${1:-$here/../build-windows}")
trials=${2:-5}
shift 2 2>/dev/null
ways=("$@")
((${#ways[@]})) || ways=(destroy hide swphide offscreen tiny empty emptythendestroy)
program=$build_dir/tests/wine/window_removal.exe
[[ -f $program ]] || { echo "missing $program: build the windows preset first" >&2; exit 2; }
CanStartTwoMonitors || { echo "two monitors need root and Xorg with the dummy driver" >&2; exit 2; }

work=$(mktemp -d)
CLEANUP+=("rm -rf '$work'")
StartTwoMonitors || exit 2
export WINEPREFIX=$work/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
CLEANUP=("WINEPREFIX='$WINEPREFIX' wineserver -k 2>/dev/null" "${CLEANUP[@]}")
mkdir -p "$WINEPREFIX"
echo "setting up a Wine prefix on $DISPLAY ..."
timeout 180 wineboot -i >"$work/wineboot.log" 2>&1
timeout 60 wineserver -w
if [[ ${WM:-} == openbox ]]; then StartOpenbox || exit 2; fi
# One server for all the trials: each program then starts in a fraction of a second.
wineserver -p
CLEANUP=("WINEPREFIX='$WINEPREFIX' wineserver -k 2>/dev/null" "${CLEANUP[@]}")

NowMs() { echo $((${EPOCHREALTIME/./} / 1000)); }

# How green the second monitor's area is: the mean of green less red, 0 to 1.
AreaGreen() {
    import -window root ppm:- 2>/dev/null |
        convert - -crop 800x600+800+0 +repage -format '%[fx:mean.g - mean.r]' info: 2>/dev/null
}
Green() { awk -v g="$(AreaGreen)" 'BEGIN { exit !(g > 0.5) }'; }
Clear() { awk -v g="$(AreaGreen)" 'BEGIN { exit !(g < 0.01) }'; }

# Gone: no shown window of the program reaches past x = 800.
Gone() {
    local id info x width
    for id in $(xwininfo -root -tree 2>/dev/null | grep -F '"WindowRemoval"' | awk '{print $1}'); do
        info=$(xwininfo -id "$id" 2>/dev/null)
        grep -q "Map State: IsViewable" <<<"$info" || continue
        x=$(awk '/Absolute upper-left X:/ {print $4}' <<<"$info")
        width=$(awk '/Width:/ {print $2}' <<<"$info")
        ((x + width <= 800)) || return 1
    done
    return 0
}

Seconds() { awk -v ms="$1" 'BEGIN { printf "%.2f", ms / 1000 }'; }

# Trial WAY asked|xrandr: prints "CLEAR GONE CALL" in seconds ("-" for what was not measured or
# not seen within 8 s).
Trial() {
    local way=$1 how=$2 go=$work/go end=$work/end log=$work/trial.log pid start clear=- gone=- now call
    rm -f "$go" "$end"
    wine "$program" "$way" 800 0 800 600 "Z:${go//\//\\}" "Z:${end//\//\\}" >"$log" 2>&1 &
    pid=$!
    if ! Poll 30 Green; then
        echo "no green window for $way" >&2
        touch "$end"
        wait "$pid"
        echo "- - -"
        return
    fi
    start=$(NowMs)
    if [[ $how == xrandr ]]; then
        xrandr --output DUMMY1 --off
        clear=n/a
    fi
    touch "$go"
    while (($(NowMs) - start < 8000)); do
        if [[ $clear == - ]] && Clear; then clear=$(Seconds $(($(NowMs) - start))); fi
        if [[ $gone == - ]] && Gone; then gone=$(Seconds $(($(NowMs) - start))); fi
        [[ $clear != - && $gone != - ]] && break
    done
    Poll 10 grep -q "took" "$log"
    call=$(tr -d '\r' <"$log" | sed -n 's/.*the call took \([0-9]*\) ms/\1/p')
    touch "$end"
    wait "$pid"
    if [[ $how == xrandr ]]; then
        xrandr --output DUMMY1 --mode 800x600 --right-of DUMMY0
        xrandr >/dev/null
    fi
    echo "$clear $gone $(Seconds "${call:-0}")"
}

Median() { sort -n | awk '{ v[NR] = $1 } END { if (NR == 0 || v[1] == "-") print "-"; else if (NR % 2) print v[(NR + 1) / 2]; else printf "%.2f\n", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

printf '%-18s %-7s %8s %8s %8s   (medians of %d trials, seconds)\n' way how clear gone call "$trials"
for how in asked xrandr; do
    for way in "${ways[@]}"; do
        : >"$work/figures"
        for _ in $(seq "$trials"); do
            figures=$(Trial "$way" "$how")
            echo "  $way $how: clear gone call = $figures" >&2
            echo "$figures" >>"$work/figures"
        done
        printf '%-18s %-7s %8s %8s %8s\n' "$way" "$how" \
            "$(awk '{print $1}' "$work/figures" | grep -v n/a | Median)" \
            "$(awk '{print $2}' "$work/figures" | Median)" \
            "$(awk '{print $3}' "$work/figures" | Median)"
    done
done
