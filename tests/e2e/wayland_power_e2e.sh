#!/usr/bin/env bash
# End-to-end checks of the saver on two outputs of headless sway when outputs stop asking for
# frames, as outputs that are powered off or hidden do: the rain is drawn only when the compositor
# asks for a frame. Sway 1.7 cannot power a headless output off (wlroots 0.15 refuses to disable
# one: "output * dpms off" fails with "Failed to commit output"), so wayland_proxy holds back the
# frame callbacks of the outputs that are "off": what a client sees of an output that is off. With
# one output off, nothing is drawn on it while the other draws on; with both off, nothing anywhere,
# while the saver waits in poll and still answers the compositor; once on again, frames come on both.
# No commit ever comes while the frame callback of the one before is awaited. A click, SIGTERM and
# the connection's end still end it at once while nothing asks for frames.
# Usage: wayland_power_e2e.sh BUILD_DIR VIRTUAL_POINTER WAYLAND_PROXY
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
build=$1
virtual_pointer=$2
proxy=$3
. "$here/wayland_lib.sh"

StartSway "output HEADLESS-1 resolution 1280x720 position 0 0" || exit 1
AddOutput HEADLESS-2 resolution 1280x720 position 1280 0 || exit 1
PlugPointer || exit 1

# The saver sleeps in poll, its event processing's wait (not in the pause between frames).
InPoll() { grep -q poll "/proc/$PID/wchan" 2>/dev/null; }
# Pings N: the saver answers N pings of the compositor's, one after the other.
Pings() {
    local answered=0
    for _ in $(seq "$1"); do
        ProxyAsk ping pong && answered=$((answered + 1))
    done
    [ "$answered" = "$1" ]
}

StartProxiedSaver
Check "both outputs show rain" Poll 20 ShowsRain HEADLESS-1 HEADLESS-2

# One output off: the other draws on; this one draws at most the frame it was already asked for.
Check "the proxy puts output 2 off" ProxyAsk "off 2"
off_2=$(Shown 2) off_1=$(Shown 1)
Check "output 2 off: output 1 draws 30 more frames" Poll 10 eval '[ "$(Shown 1)" -ge $((off_1 + 30)) ]'
now_2=$(Shown 2)
Check "output 2 off: nothing drawn there meanwhile ($off_2 frames, then $now_2)" [ "$now_2" -le $((off_2 + 1)) ]
Check "the proxy puts output 2 on" ProxyAsk "on 2"
Check "output 2 on again: frames come there again" Poll 10 eval '[ "$(Shown 2)" -ge $((now_2 + 10)) ]'

# Both off: nothing drawn anywhere; the saver waits in poll and answers the compositor from there.
Check "the proxy puts all outputs off" ProxyAsk "off *"
off_all=$(Shown '*')
Check "all off: the saver answers 5 pings of the compositor" Pings 5
Check "all off: the saver waits in poll" Poll 5 InPoll
Check "all off: it still answers" Pings 5
now_1=$(Shown 1) now_2=$(Shown 2)
Check "all off: nothing drawn meanwhile ($off_all frames, then $((now_1 + now_2)))" \
    [ $((now_1 + now_2)) -le $((off_all + 2)) ]
Check "the proxy puts all outputs on" ProxyAsk "on *"
Check "all on again: frames come again on both outputs" \
    Poll 10 eval '[ "$(Shown 1)" -ge $((now_1 + 10)) ] && [ "$(Shown 2)" -ge $((now_2 + 10)) ]'
Check "all on again: rain on both outputs" Poll 10 ShowsRain HEADLESS-1 HEADLESS-2
resumed=$(grep '^resumed ' "$PROXY_OUT" | awk '{ printf "%s%s ms", sep, $4; sep = ", " }')
echo "INFO: the first frames after each output came on again: $resumed after the compositor asked"
Check "no frame was committed while the callback of the one before was awaited" [ "$(Early '*')" = 0 ]

# Ends at once while nothing asks for frames: a click, SIGTERM, the connection's end.
ProxyAsk "off *"
Poll 5 InPoll
Click 100 100
EndCheck "a click while no output asks for frames" 0

StartProxiedSaver
Poll 20 ShowsRain HEADLESS-1 HEADLESS-2
ProxyAsk "off *"
Poll 5 InPoll
kill -TERM $PID
EndCheck "SIGTERM while no output asks for frames" 0

StartProxiedSaver
Poll 20 ShowsRain HEADLESS-1 HEADLESS-2
ProxyAsk "off *"
Poll 5 InPoll
echo hangup >"$PROXY_PIPE"
EndCheck "the connection's end while no output asks for frames" 0
Check "nothing on stderr" [ ! -s "$work/err" ]

[ -n "${WAYLAND_E2E_KEEP:-}" ] && cp "$work"/*.png "$WAYLAND_E2E_KEEP"/
Summary
