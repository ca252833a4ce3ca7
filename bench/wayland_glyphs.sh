#!/usr/bin/env bash
# A Wayland run with and without the glyphs kept from an earlier run, on headless sway with one
# output: the time from the saver's start to its first frame (the frame log's first present, see
# whole_process.sh) and the CPU the saver and sway use over its first 10 seconds. Runs alternate:
# one with no glyph file (it writes the file as it ends), then one that finds that file. Prints
# each run's figures and the medians of each kind.
#
# Usage: bench/wayland_glyphs.sh [BUILD_DIR] [ROUNDS] [WxH]   (defaults: build-bench, 4, 1920x1080)
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../tests/e2e/lib.sh"
build=$(cd "${1:-$here/../build-bench}" && pwd)
rounds=${2:-4}
size=${3:-1920x1080}
. "$here/../tests/e2e/wayland_lib.sh"

StartSway "output HEADLESS-1 resolution $size" || exit 1
dir=$(SaverFolder "$build" samples)
chmod -R a+rX "$dir"
kept=$work/.cache/sorvane/glyphs
ticks_per_second=$(getconf CLK_TCK)
TicksOf() { # TicksOf PID: utime + stime in clock ticks
    awk '{ sub(/.*\) /, ""); print $12 + $13 }' "/proc/$1/stat"
}

echo "kind first_frame_ms saver_cpu_s sway_cpu_s (over the first 10 s)"
for round in $(seq "$rounds"); do
    for kind in without with; do
        [ $kind = without ] && rm -f "$kept"
        [ $kind = with ] && [ ! -s "$kept" ] && { echo "no glyph file after a run" >&2; exit 1; }
        rm -f "$work/frames"
        sway_before=$(TicksOf "$SWAY_PID")
        StartAsUser env SORVANE_FRAME_LOG="$work/frames" "$dir/sorvane" >/dev/null 2>"$work/err"
        sleep 10
        saver=$(TicksOf "$PID")
        sway=$(($(TicksOf "$SWAY_PID") - sway_before))
        kill -TERM "$PID"
        WaitExit "$PID" 10
        [ "$CODE" = 0 ] || { echo "the saver ended with $CODE:" >&2; cat "$work/err" >&2; exit 1; }
        read -r _ first <<<"$(grep '^first_present_ms ' "$work/frames")"
        awk -v k=$kind -v f="$first" -v s="$saver" -v w="$sway" -v hz="$ticks_per_second" \
            'BEGIN { printf "%-7s %6d %6.2f %6.2f\n", k, f, s / hz, w / hz }'
    done
done | tee "$work/figures"
for kind in without with; do
    awk -v k=$kind '$1 == k { f[++n] = $2; s[n] = $3; w[n] = $4 }
        function median(a, n,   i, j, t) {
            for (i = 1; i <= n; ++i) for (j = i + 1; j <= n; ++j) if (a[j] < a[i]) { t = a[i]; a[i] = a[j]; a[j] = t }
            return n % 2 ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2
        }
        END { printf "median %s kept glyphs over %d runs: first frame %.0f ms, saver %.2f s, sway %.2f s of CPU in 10 s\n",
              k, n, median(f, n), median(s, n), median(w, n) }' "$work/figures"
done
