#!/usr/bin/env bash
# Endurance on Wayland: the saver runs on headless sway (two 1280 x 720 outputs) for MINUTES, while
# outputs are added and removed CYCLES times along the way and the screens go off and on, and its
# resident memory, open file descriptors and CPU are logged once a minute (with sway's, for
# context). Ends with the saver ended by SIGTERM and a verdict on what grew.
#
# Each cycle adds an output (swaymsg create_output, made 320 x 180), waits until the saver shows
# frames on it, and removes it again. Sway 1.7 cannot unplug a headless output, so the removal is
# the saver's side of one: tests/e2e/wayland_proxy, between the saver and sway, withdraws the
# output's global (global_remove), and the saver drops its surface there. Sway keeps every output
# it made (one more a cycle, each idle): its own CPU and memory grow with them, not the saver's.
# Sway cannot power its headless outputs off either: four times in the run, all outputs are off
# for a while as the proxy makes them (their frame callbacks held back), and the saver must draw
# nothing meanwhile. A cycle that fails is logged and counted.
#
# Usage: bench/wayland_soak.sh [BUILD_DIR] [MINUTES] [CYCLES] [LOG_FILE]
#        (defaults: build, 60, 100, none: the log goes to stdout only)
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../tests/e2e/lib.sh"
build=$(cd "${1:-$here/../build}" && pwd)
minutes=${2:-60}
cycles=${3:-100}
log=${4:-/dev/null}
virtual_pointer=/nonexistent
proxy=$build/tests/wayland_proxy
. "$here/../tests/e2e/wayland_lib.sh"
[ -x "$proxy" ] || { echo "no $proxy: build the tests first" >&2; exit 1; }

. "$here/soak_lib.sh"

StartSway "output HEADLESS-1 resolution 1280x720 position 0 0" || exit 1
AddOutput HEADLESS-2 resolution 1280x720 position 1280 0 || exit 1
StartProxiedSaver
saver=$PID
Poll 20 ShowsRain HEADLESS-1 HEADLESS-2 || { Say "the saver shows no rain"; exit 1; }

interval=$((minutes * 60000 / cycles))
off_every=$((minutes * 60000 / 4))
cycle=0 failed=0 offs=0 off_frames=0
SoakValues() {
    printf '%11s  %12s  %6s  %6s  %4s  %6s' "$(RssKb "$SWAY_PID")" \
        "$(AsUser swaymsg -t get_outputs | jq length)" $cycle $failed $offs "$(Shown '*')"
}
Say "$cycles cycles in $minutes min"
SoakStart $saver "$SWAY_PID" sway sway_rss_kb sway_outputs cycles failed offs frames

# Cycle: one output more, shown by the saver, then withdrawn from it.
Cycle() {
    local name=HEADLESS-$((cycle + 3)) index=$((cycle + 3))
    AddOutput "$name" resolution 320x180 position $((2560 + 320 * (cycle % 4))) 0 &&
        Poll 10 eval 'Frames '$index' && [ "$SURFACES" = 1 ] && [ "$SHOWN" -gt 0 ]' &&
        ProxyAsk "remove $index" &&
        Poll 10 eval '[ "$(Surfaces '$index')" = 0 ]'
}

# All outputs off as the proxy makes them: the saver is seen waiting in poll and answers pings,
# and what it draws meanwhile (at most the frames already asked for) is counted; then on again,
# until frames come again.
OffAndOn() {
    ProxyAsk "off *" || return 1
    local before after ok=0
    before=$(Shown '*')
    Poll 5 eval 'grep -q poll /proc/$saver/wchan' || { ok=1; Say "off: the saver is not waiting in poll ($(cat /proc/$saver/wchan))"; }
    for _ in $(seq 10); do ProxyAsk ping pong || { ok=1; Say "off: no answer to a ping"; break; }; done
    after=$(Shown '*')
    off_frames=$((off_frames + after - before))
    ProxyAsk "on *" && Poll 10 eval '[ "$(Shown "*")" -gt '"$((after + 10))"' ]' ||
        { ok=1; Say "on: no frames came again ($(Shown '*') after $after)"; }
    return $ok
}

SoakStep() {
    if [ $cycle -lt "$cycles" ] && [ "$1" -ge $((soak_start + cycle * interval)) ]; then
        Cycle || { failed=$((failed + 1)); Say "cycle $cycle failed"; }
        cycle=$((cycle + 1))
    fi
    if [ "$1" -ge $((soak_start + (offs + 1) * off_every - off_every / 2)) ] && [ $offs -lt 4 ]; then
        OffAndOn || { failed=$((failed + 1)); Say "off and on $offs failed"; }
        offs=$((offs + 1))
    fi
}
SoakRun "$minutes"
early=$(Early '*')

running=no
kill -0 $saver 2>/dev/null && running=yes
kill -TERM $saver 2>/dev/null
WaitExit $saver 5
Say "saver still running at the end: $running; SIGTERM then ended it with exit code $CODE"
Say "cycles: $cycle of $cycles, $failed failed; off and on $offs times, $off_frames frames drawn while off;" \
    "commits while a callback was awaited: $early"
SoakVerdict "$work/err"
