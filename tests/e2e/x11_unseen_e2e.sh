#!/usr/bin/env bash
# The X11 saver draws nothing while no one can see it and carries on once it can: on a server
# without DPMS (Xvfb) the rain runs as ever; in a host's window (as xscreensaver and xsecurelock
# hand one over) no frame is drawn while the window is unmapped or wholly covered by another, and
# frames come again once it shows; SIGTERM still ends a saver that waits. Frames are counted in the
# saver's frame log (SORVANE_FRAME_LOG), which it rewrites as it goes. A second saver in a window
# beside it, always in view, is the clock: "no frame" means none while that one drew dozens.
# Usage: x11_unseen_e2e.sh BUILD_DIR HOST_WINDOW_PROGRAM
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
build=$1
host_window=$2
work=$(mktemp -d)
CLEANUP+=("rm -rf '$work'")

# Frames LOG: the frames the saver has shown so far (0 before its log is written).
Frames() { awk '$1 == "presents" { print $2; found = 1 } END { if (!found) print 0 }' "$1" 2>/dev/null || echo 0; }

StartXvfb 1280x720 || exit 1
dir=$(SaverFolder "$build" samples)

# A server without DPMS: nothing changes, the rain runs on.
Check "Xvfb has no DPMS extension ($(xset q | grep -i "dpms extension"))" \
    eval 'xset q | grep -q "Server does not have the DPMS Extension"'
SORVANE_FRAME_LOG=$work/alone "$dir/sorvane" 2>"$work/err" &
pid=$!
WaitCountAbove 10 20 Frames "$work/alone"
first=$COUNT
WaitCountAbove $((first + 60)) 30 Frames "$work/alone"
Check "no DPMS: the frame log keeps growing ($first frames, then $COUNT)" [ "$COUNT" -gt $((first + 60)) ]
Check "no DPMS: the rain is on the screen" WaitGreen "$work/alone.png" 10
xdotool click 1
WaitExit $pid 5
[ "$CODE" = running ] && kill $pid
Check "no DPMS: a click ends it (exit $CODE)" [ "$CODE" = 0 ]

# StartHost X Y NAME: a host window of 640 x 360 at X Y; sets HOST to its id.
StartHost() {
    "$host_window" "$1" "$2" 640 360 >"$work/$3.id" &
    CLEANUP+=("kill $! 2>/dev/null")
    eval "${3}_PID=$!"
    for _ in $(seq 50); do [ -s "$work/$3.id" ] && break; sleep 0.1; done
    HOST=$(cat "$work/$3.id")
}
StartHost 0 0 hidden
hidden=$HOST
StartHost 640 0 seen
seen=$HOST
XSCREENSAVER_WINDOW=$hidden SORVANE_FRAME_LOG=$work/hidden "$dir/sorvane" 2>"$work/hidden.err" &
hidden_saver=$!
CLEANUP+=("kill $hidden_saver 2>/dev/null")
XSCREENSAVER_WINDOW=$seen SORVANE_FRAME_LOG=$work/seen "$dir/sorvane" 2>"$work/seen.err" &
seen_saver=$!
CLEANUP+=("kill $seen_saver 2>/dev/null")
WaitCountAbove 10 20 Frames "$work/hidden"
WaitCountAbove 10 20 Frames "$work/seen"
Check "hosted: both savers draw" eval '[ "$(Frames "$work/hidden")" -gt 10 ] && [ "$(Frames "$work/seen")" -gt 10 ]'

# NoFramesWhile WHAT: once the saver in view has drawn 20 more frames (the other has had time to
# see its window go), the hidden one draws none while the one in view draws 60 more.
NoFramesWhile() {
    local what=$1 seen_from hidden_from hidden_to
    seen_from=$(Frames "$work/seen")
    WaitCountAbove $((seen_from + 20)) 30 Frames "$work/seen"
    hidden_from=$(Frames "$work/hidden")
    seen_from=$(Frames "$work/seen")
    WaitCountAbove $((seen_from + 60)) 60 Frames "$work/seen"
    hidden_to=$(Frames "$work/hidden")
    Check "$what: no frame drawn while the saver in view drew $((COUNT - seen_from)) ($hidden_from, then $hidden_to)" \
        eval '[ "$hidden_to" = "$hidden_from" ] && [ "$COUNT" -gt $((seen_from + 60)) ]'
    Check "$what: the saver still runs" kill -0 $hidden_saver
}
# FramesAgain WHAT: the hidden saver draws again, its rain in its window.
FramesAgain() {
    local from
    from=$(Frames "$work/hidden")
    Check "$1: frames come again" WaitCountAbove $((from + 10)) 20 Frames "$work/hidden"
    Check "$1: the rain is in the window again" WaitGreen "$work/again.png" 10 640x360+0+0
}

xdotool windowunmap "$hidden"
NoFramesWhile "host window unmapped"
xdotool windowmap "$hidden"
FramesAgain "host window mapped again"

# A window over the whole of the host's: wholly covered, then uncovered.
StartHost 0 0 cover
NoFramesWhile "host window covered"
kill "$cover_PID"
FramesAgain "host window uncovered"

# SIGTERM ends a saver that waits unseen.
xdotool windowunmap "$hidden"
from=$(Frames "$work/seen")
WaitCountAbove $((from + 20)) 30 Frames "$work/seen"
kill -TERM $hidden_saver
TimedExit $hidden_saver 5
echo "SIGTERM to the waiting saver: exit $CODE after $MS ms"
Check "SIGTERM while unseen ends the saver (exit $CODE)" [ "$CODE" = 0 ]
kill -TERM $seen_saver
WaitExit $seen_saver 5
Check "the saver in view ends on SIGTERM (exit $CODE)" [ "$CODE" = 0 ]
Check "no X error and no sanitizer report" \
    eval '! grep -qE "X Error|ERROR: (Address|Leak)Sanitizer|runtime error:" "$work/hidden.err" "$work/seen.err"'

Summary
