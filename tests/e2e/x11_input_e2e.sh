#!/usr/bin/env bash
# Keys go nowhere while the saver covers the screen on its own under X11: with a window focused
# under openbox (key_logger, which writes every key pressed in it), keys typed with xdotool during
# the rain never reach it, the saver holds the keyboard and the pointer (another client asking for
# them is refused), keys do nothing to the rain and a click still ends it, and once it has ended the
# window has its keys again. A program that holds the keyboard and pointer when the saver starts
# (a menu open) lets go a moment later, and the saver then takes them. Hosted (-window-id), the
# saver takes neither: the host holds the input, as xscreensaver does.
# Usage: x11_input_e2e.sh BUILD_DIR KEY_LOGGER HOST_WINDOW_PROGRAM
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
build=$1
key_logger=$2
host_window=$3
work=$(mktemp -d)
CLEANUP+=("rm -rf '$work'")

StartXvfb 1280x720 || exit 1
StartOpenbox || exit 1
dir=$(SaverFolder "$build" samples)

"$key_logger" log >"$work/keys" 2>&1 &
CLEANUP+=("kill $! 2>/dev/null")
Poll 10 grep -qx ready "$work/keys"
# Typed keys reach the focused window, before the saver.
Typed() { xdotool key "$1" && Poll 3 grep -qx "$1" "$work/keys"; }
Check "the focused window records the keys typed" Typed a

"$dir/sorvane" 2>"$work/err" &
pid=$!
WaitGreen "$work/shot.png" 15
"$key_logger" try >"$work/try" 2>&1
Check "the saver holds the keyboard ($(head -n 1 "$work/try"))" grep -qx "keyboard held by another" "$work/try"
Check "the saver holds the pointer ($(tail -n 1 "$work/try"))" grep -qx "pointer held by another" "$work/try"
xdotool key x y z Return space Escape
Check "keys typed during the rain change nothing: it goes on drawing" DrawsOn $pid "$work/drawn" 10
Check "keys typed during the rain did not reach the focused window ($(tr '\n' ' ' <"$work/keys"))" \
    eval '! grep -qxE "x|y|z|Return|space|Escape" "$work/keys"'
xdotool mousemove 600 300 click 1
WaitExit $pid 3
[ "$CODE" = running ] && kill $pid
Check "a click ends it with exit code 0 (got $CODE)" [ "$CODE" = 0 ]
Check "once it has ended, the focused window has its keys again" Typed b
"$key_logger" try >"$work/try" 2>&1
Check "once it has ended, it holds nothing ($(tr '\n' ' ' <"$work/try"))" \
    eval 'grep -qx "keyboard taken" "$work/try" && grep -qx "pointer taken" "$work/try"'
Check "nothing on stderr" [ ! -s "$work/err" ]

# Another program holds the keyboard and pointer as the saver starts, for half a second.
"$key_logger" hold 500 >"$work/hold" 2>&1 &
holder=$!
CLEANUP+=("kill $holder 2>/dev/null")
Poll 5 grep -qx holding "$work/hold"
"$dir/sorvane" 2>"$work/err" &
pid=$!
Poll 5 grep -qx released "$work/hold"
WaitGreen "$work/shot.png" 15
TakenFromTheHolder() { "$key_logger" try >"$work/try" 2>&1 && ! grep -q taken "$work/try"; }
Check "held by another at the start: the saver takes both once they are let go" Poll 5 TakenFromTheHolder
kill $holder
xdotool key q
Check "and keys typed then go nowhere either" DrawsOn $pid "$work/drawn" 10
Check "(no q in the focused window)" eval '! grep -qx q "$work/keys"'
xdotool mousemove 600 300 click 1
WaitExit $pid 3
[ "$CODE" = running ] && kill $pid
Check "a click ends that one too (got $CODE)" [ "$CODE" = 0 ]

# Hosted: the host holds the input; the saver takes nothing.
"$host_window" 0 0 640 360 >"$work/host" &
host=$!
CLEANUP+=("kill $host 2>/dev/null")
Poll 5 test -s "$work/host"
"$dir/sorvane" -window-id "$(cat "$work/host")" 2>"$work/err" &
pid=$!
WaitGreen "$work/shot.png" 15 640x360+0+0
"$key_logger" try >"$work/try" 2>&1
Check "hosted, the saver holds neither the keyboard nor the pointer ($(tr '\n' ' ' <"$work/try"))" \
    eval 'grep -qx "keyboard taken" "$work/try" && grep -qx "pointer taken" "$work/try"'
kill -TERM $pid
WaitExit $pid 3
Check "hosted: SIGTERM ends it with exit code 0 (got $CODE)" [ "$CODE" = 0 ]

Summary
