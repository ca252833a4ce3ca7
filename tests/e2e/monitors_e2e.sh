#!/usr/bin/env bash
# The saver on two monitors: an X server (Xorg with its dummy video driver) whose screen is two
# 800 x 600 monitors side by side, as RandR tells clients. Run on its own, the saver covers both with
# one rain, without a window manager and under openbox; a message shows whole on each monitor.
# Xvfb has one RandR output, and its Xinerama screens overlap: two real monitors need Xorg.
# Usage: monitors_e2e.sh BUILD_DIR MESSAGE_LINES_PROGRAM
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
build=$1
message_lines=$2
work=$(mktemp -d)
CLEANUP+=("rm -rf '$work'")

if ! CanStartTwoMonitors; then
    echo "SKIP: two monitors need Xorg with the dummy driver (xserver-xorg-video-dummy), run as root"
    exit 0
fi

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

# The message is on each monitor, in the lines worked out for one monitor, not across the two.
dir=$(SaverFolder "$build" empty)
"$dir/sorvane" 2>"$work/err" &
pid=$!
text=$(MessageText)
CheckMessageShot "the left monitor" "$work/left.png" 1 "$text" 800x600+0+0
CheckMessageShot "the right monitor" "$work/right.png" 1 "$text" 800x600+800+0
xdotool key Return
WaitExit $pid 3
[ "$CODE" = running ] && kill $pid
Check "the message dismissed: exit code 2 (got $CODE)" [ "$CODE" = 2 ]

Summary
