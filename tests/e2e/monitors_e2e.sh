#!/usr/bin/env bash
# The saver on two monitors: an X server (Xorg with its dummy video driver) whose screen is two
# 800 x 600 monitors side by side, as RandR tells SDL. Run on its own, the saver covers both with
# one rain, without a window manager and under openbox; a message box stays on one monitor.
# Xvfb cannot show SDL two monitors (it has one RandR output, and its Xinerama screens overlap).
# Usage: monitors_e2e.sh BUILD_DIR
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
build=$1
work=$(mktemp -d)
CLEANUP+=("rm -rf '$work'")

if [ "$(id -u)" != 0 ] || [ ! -e /usr/lib/xorg/modules/drivers/dummy_drv.so ] || ! command -v Xorg >/dev/null; then
    echo "SKIP: two monitors need Xorg with the dummy driver (xserver-xorg-video-dummy), run as root"
    exit 0
fi

# StartTwoMonitors: Xorg on a display of its choosing with monitors 800x600+0+0 and 800x600+800+0.
StartTwoMonitors() {
    cat >"$work/xorg.conf" <<'CONFIG'
Section "Device"
    Identifier "card"
    Driver "dummy"
    VideoRam 32000
EndSection
Section "Monitor"
    Identifier "monitor"
    HorizSync 5.0-1000.0
    VertRefresh 5.0-200.0
    Modeline "800x600" 40.0 800 840 968 1056 600 601 605 628
EndSection
Section "Screen"
    Identifier "screen"
    Device "card"
    Monitor "monitor"
    DefaultDepth 24
    SubSection "Display"
        Depth 24
        Virtual 1600 600
        Modes "800x600"
    EndSubSection
EndSection
CONFIG
    mkdir "$work/xorg.conf.d"
    Xorg -displayfd 3 -config "$work/xorg.conf" -configdir "$work/xorg.conf.d" -logfile "$work/xorg.log" \
        -noreset -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
    local pid=$!
    CLEANUP+=("kill $pid 2>/dev/null; wait $pid 2>/dev/null")
    for _ in $(seq 100); do
        if [ -s "$work/display" ] && DISPLAY=":$(head -n 1 "$work/display")" xdpyinfo >/dev/null 2>&1; then
            export DISPLAY=":$(head -n 1 "$work/display")"
            xrandr --addmode DUMMY1 800x600 && xrandr --output DUMMY1 --mode 800x600 --right-of DUMMY0 || return 1
            # The driver reports the second output connected only once the outputs are probed
            # again, which plain xrandr does; until then SDL (which asks without probing) sees one.
            xrandr >/dev/null
            return
        fi
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    echo "cannot start Xorg with the dummy driver" >&2
    tail -n 20 "$work/xorg.log" >&2
    return 1
}

StartTwoMonitors || exit 1
monitors=$(xrandr --listmonitors | head -n 1)
Check "the X server shows two monitors ($monitors)" [ "$monitors" = "Monitors: 2" ]

# CoversBoth WHAT: the saver's window spans both monitors and rains on each; a click ends it.
CoversBoth() {
    local what=$1 dir window
    dir=$(SaverFolder "$build" samples)
    "$dir/sorvane" 2>"$work/err" &
    local pid=$!
    window=$(WaitWindow Form1 10)
    Check "$what: the window covers both monitors ($window)" eval '[ "${window#* }" = "1600 600 0 0" ]'
    local rain=no
    WaitGreen "$work/shot.png" 15 800x600+0+0 800x600+800+0 && rain=yes
    Check "$what: rain on both monitors (green pixels on the left and right one:$GREEN)" [ $rain = yes ]
    xdotool mousemove 1200 300 click 1
    WaitExit $pid 2
    [ "$CODE" = running ] && kill $pid
    Check "$what: a click ends it with exit code 0 (got $CODE)" [ "$CODE" = 0 ]
}

CoversBoth "no window manager"
StartOpenbox || exit 1
CoversBoth "openbox"

# The box sits on the monitor under the pointer, not across the two.
xdotool mousemove 1200 300
dir=$(SaverFolder "$build" empty)
"$dir/sorvane" 2>"$work/err" &
pid=$!
box=$(WaitWindow Sorvane 10)
read -r _ width height x y <<<"${box:-x 0 0 0 0}"
Check "the box lies on the right monitor, where the pointer is ($box)" \
    eval '[ -n "$box" ] && [ "$x" -ge 800 ] && [ $((x + width)) -le 1600 ]'
xdotool key Return
WaitExit $pid 3
[ "$CODE" = running ] && kill $pid
Check "the box dismissed: exit code 2 (got $CODE)" [ "$CODE" = 2 ]

Summary
