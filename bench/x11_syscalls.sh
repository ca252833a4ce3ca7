#!/usr/bin/env bash
# The system calls the saver makes each frame on a 1920 x 1080 Xvfb, counted by strace -c over a
# number of seconds once it is under way. A frame is one pause of the rain (one clock_nanosleep).
#
# Usage: bench/x11_syscalls.sh BUILD_DIR [SECONDS]   (default 10)
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../tests/e2e/lib.sh"
build=$1
seconds=${2:-10}
work=$(mktemp -d)
CLEANUP+=("rm -rf '$work'")

StartXvfb 1920x1080 || exit 1
dir=$(SaverFolder "$build" samples)
"$dir/sorvane" 2>/dev/null &
saver=$!
sleep 2
strace -f -c -o "$work/counts" -p $saver 2>/dev/null &
tracer=$!
sleep "$seconds"
kill -INT $tracer
wait $tracer 2>/dev/null
xdotool click 1
WaitExit $saver 5
[ "$CODE" = running ] && kill $saver

frames=$(awk '$NF == "clock_nanosleep" { print $4 }' "$work/counts")
echo "$frames frames in $seconds s"
# strace's table: % time, seconds, usecs/call, calls, [errors,] name; the last line is the total.
awk -v frames="$frames" '
$1 ~ /^[0-9.]+$/ && NF >= 5 {
    errors = NF == 6 ? $5 : 0
    printf "  %-16s %5.2f a frame, %5.2f of them failing\n", $NF, $4 / frames, errors / frames
}' "$work/counts"
