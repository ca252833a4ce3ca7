#!/usr/bin/env bash
# What the saver and the compositor cost while no output asks for frames (screens off), and how soon
# the rain is back once they do, on headless sway with two 1280 x 720 outputs. Prints figures.
#
# Sway 1.7 cannot power its headless outputs off: "output * dpms off" fails inside wlroots 0.15
# ("Unsupported output state fields", "Failed to commit output"), so nothing changes, whatever the
# client does. The script shows that first (sway's own answer and the cost after the command), then
# puts tests/e2e/wayland_proxy between the saver and sway, which holds back the frame callbacks of
# the outputs it is told are off: what a client sees of an output that is off. Sway then gets no
# commit to draw, as with a screen that is really off. For each state it counts utime + stime
# (/proc/PID/stat) of the saver, sway and the proxy over SECONDS, and the saver's wake-ups
# (voluntary context switches; sway's when sway is measured alone); at "on" the proxy times each
# surface's first frame after it.
#
# Usage: bench/wayland_power.sh [BUILD_DIR] [SECONDS]   (defaults: build, 20)
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../tests/e2e/lib.sh"
build=$(cd "${1:-$here/../build}" && pwd)
seconds=${2:-20}
virtual_pointer=/nonexistent
proxy=$build/tests/wayland_proxy
. "$here/../tests/e2e/wayland_lib.sh"
[ -x "$proxy" ] || { echo "no $proxy: build the tests first" >&2; exit 1; }

log=/dev/null
. "$here/process_figures.sh"
Wakeups() { awk '/^voluntary_ctxt_switches/ { print $2 }' "/proc/$1/status"; }
Percent() { printf '%.2f %%' "$(CpuPercent "$1" "$seconds")"; }
# Measure WHAT PID...: the ticks of each process over SECONDS, printed with WHAT.
Measure() {
    local what=$1 pid before=() i=0 total=0 line=""
    shift
    for pid in "$@"; do before+=("$(Ticks "$pid")"); done
    local wakeups_before
    wakeups_before=$(Wakeups "$1")
    sleep "$seconds"
    for pid in "$@"; do
        local ticks=$(($(Ticks "$pid") - before[i]))
        total=$((total + ticks))
        line+="$(printf '%s %s (%d ticks), ' "${names[$i]}" "$(Percent $ticks)" $ticks)"
        i=$((i + 1))
    done
    printf '%-34s %s\n' "$what:" "${line%, }"
    printf '%-34s %s of one core; %s woke %d times\n' "" "$(Percent $total) together" "${names[0]}" \
        $(($(Wakeups "$1") - wakeups_before))
}

echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg); $seconds s a figure"
StartSway "output HEADLESS-1 resolution 1280x720 position 0 0" || exit 1
AddOutput HEADLESS-2 resolution 1280x720 position 1280 0 || exit 1

# Sway's own floor: with no client at all, its headless outputs still wake it at their refresh.
names=(sway)
Measure "sway alone, no client" "$SWAY_PID"

# The real command, on the saver with nothing between it and sway.
StartSaver samples
saver=$PID
Poll 20 ShowsRain HEADLESS-1 HEADLESS-2
names=(saver sway)
Measure "seen, no proxy" $saver "$SWAY_PID"
AsUser swaymsg 'output * dpms off' >/dev/null
dpms=$(AsUser swaymsg -t get_outputs | jq -r '[.[] | .dpms] | map(tostring) | join(", ")')
echo "after 'output * dpms off' sway says dpms: $dpms; its log: $(grep -m 1 'Failed to commit output' "$work/sway.log")"
Measure "after 'output * dpms off'" $saver "$SWAY_PID"
AsUser swaymsg 'output * dpms on' >/dev/null
kill $saver
wait $saver 2>/dev/null

# Through the proxy, which can put outputs out of frames.
StartProxiedSaver
saver=$PID
Poll 20 ShowsRain HEADLESS-1 HEADLESS-2
names=(saver sway proxy)
Measure "seen, through the proxy" $saver "$SWAY_PID" "$PROXY_PID"
ProxyAsk "off *"
# The last frames asked for before "off" are drawn; then the saver waits in poll.
Poll 5 eval 'grep -q poll /proc/$saver/wchan'
shown=$(Shown '*')
Measure "all outputs off (proxy)" $saver "$SWAY_PID" "$PROXY_PID"
echo "frames drawn while off: $(($(Shown '*') - shown))"
ProxyAsk "on *"
Poll 5 eval '[ "$(grep -c "^resumed " "$PROXY_OUT")" -ge 2 ]'
echo "first frame after 'on', per output: $(grep '^resumed ' "$PROXY_OUT" | awk '{ printf "%s%s ms", s, $4; s = ", " }')" \
    "(one frame is 16.7 ms at sway's 60 Hz, 20 ms at the rain's own pace)"
Poll 10 ShowsRain HEADLESS-1 HEADLESS-2 && echo "rain on both outputs again: yes" || echo "rain on both outputs again: NO"
echo "commits made while a frame callback was awaited: $(Early '*')"
kill $saver
wait $saver 2>/dev/null
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
