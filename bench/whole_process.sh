#!/usr/bin/env bash
# The whole saver as a user runs it: the real binary with the sample images on a virtual display
# (1920 x 1080 unless told, its desktop at 96 dpi unless told) for a number of seconds, ended by a
# click. Prints whether the glyphs were kept from an earlier run, the saver's CPU seconds,
# the X server's CPU seconds over the same run, the saver's peak resident memory, frames shown per
# second and the time from the process's start to its first frame on screen.
#
# Usage: bench/whole_process.sh [BUILD_DIR] [SECONDS] [WxH] [DPI]
#        (defaults: build-bench beside this folder, 10, 1920x1080, none: 96; 192 is a desktop at 200 %)
#
# Only public tools: Xvfb, xdotool, /usr/bin/time -v (CPU seconds, maximum resident set) and
# /proc/PID/stat (the X server's utime + stime before and after). Frames come from the saver
# itself: with SORVANE_FRAME_LOG=FILE set, the saver wraps its window in a frame log that writes
# at exit how many times the window was shown with something new ("presents") and when it was
# first and last shown, in milliseconds after the process started (the kernel's start time, to
# its 10 ms tick).
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../tests/e2e/lib.sh"
build=${1:-$here/../build-bench}
seconds=${2:-10}
size=${3:-1920x1080}
dpi=${4:-}
work=$(mktemp -d)
CLEANUP+=("rm -rf '$work'")

StartXvfb "$size" || exit 1
[ -n "$dpi" ] && echo "Xft.dpi: $dpi" | xrdb -merge
x_pid=$XVFB_PID
TicksOf() { # TicksOf PID: utime + stime in clock ticks
    awk '{ sub(/.*\) /, ""); print $12 + $13 }' "/proc/$1/stat"
}
ticks_per_second=$(getconf CLK_TCK)

dir=$(SaverFolder "$build" samples)
x_before=$(TicksOf "$x_pid")
# The glyphs the saver keeps between runs are kept for the benchmark in the build folder: the first
# run there draws every glyph, later ones read them back, as a user's runs after the first do.
cache=$(cd "$build" && pwd)/bench-cache
[ -s "$cache/sorvane/glyphs" ] && kept=yes || kept="no (the first run)"
XDG_CACHE_HOME=$cache SORVANE_FRAME_LOG="$work/frames" /usr/bin/time -v -o "$work/time" "$dir/sorvane" 2>"$work/err" &
pid=$!
# The second half of the run alone, start-up and the filling of the glyph cache left out.
half=$(awk -v s="$seconds" 'BEGIN { print s / 2 }')
sleep "$half"
saver_pid=$(pgrep -P $pid sorvane)
saver_half=$(TicksOf "$saver_pid")
x_half=$(TicksOf "$x_pid")
sleep "$half"
saver_end=$(TicksOf "$saver_pid")
x_after=$(TicksOf "$x_pid")
xdotool click 1
WaitExit $pid 5
[ "$CODE" = running ] && { kill $pid; echo "the saver did not end on a click" >&2; exit 1; }

Field() { sed -n "s/^[[:space:]]*$1: //p" "$work/time"; }
user=$(Field "User time (seconds)")
system=$(Field "System time (seconds)")
peak_kb=$(Field "Maximum resident set size (kbytes)")
read -r _ presents <<<"$(grep '^presents ' "$work/frames")"
read -r _ first_ms <<<"$(grep '^first_present_ms ' "$work/frames")"
read -r _ last_ms <<<"$(grep '^last_present_ms ' "$work/frames")"

awk -v user="$user" -v sys_s="$system" -v xt=$((x_after - x_before)) -v hz="$ticks_per_second" \
    -v peak="$peak_kb" -v presents="$presents" -v first="$first_ms" -v last="$last_ms" -v code="$CODE" \
    -v steady=$((saver_end - saver_half + x_after - x_half)) -v half="$half" -v kept="$kept" '
BEGIN {
    saver = user + sys_s
    x = xt / hz
    span = (last - first) / 1000
    printf "exit code:                %s\n", code
    printf "glyphs kept from before:  %s\n", kept
    printf "saver CPU seconds:        %.2f (user %.2f, system %.2f)\n", saver, user, sys_s
    printf "X server CPU seconds:     %.2f\n", x
    printf "together, share of a core: %.2f %% over %.1f s shown\n", 100 * (saver + x) / span, span
    printf "second half alone:        %.2f %% of a core (saver and X server)\n", 100 * steady / hz / half
    printf "peak resident memory:     %.1f MB (%d kB)\n", peak / 1024, peak
    printf "frames shown:             %d, %.1f per second\n", presents, (presents - 1) / span
    printf "first frame shown after:  %.0f ms\n", first
}'
[ -s "$work/err" ] && { echo "stderr:"; cat "$work/err"; }
exit 0
