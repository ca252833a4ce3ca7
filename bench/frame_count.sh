#!/usr/bin/env bash
# Instructions per frame of the rain benchmark (bench/frame_bench.cpp), counted by callgrind over
# the timed frames alone: a figure that stays the same on a busy machine, where times do not.
# Prints the instructions per frame at 256 and 4096 columns, and the functions that cost most.
#
# Usage: bench/frame_count.sh [BENCH_BINARY]   (default: build-bench/bench/sorvane_bench)
here=$(cd "$(dirname "$0")" && pwd)
bench=${1:-$here/../build-bench/bench/sorvane_bench}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for columns in 256 4096; do
    valgrind --tool=callgrind --callgrind-out-file="$work/out" --collect-atstart=no \
        --toggle-collect='*TimedFrame*' "$bench" --benchmark_filter="BM_RainFrame/$columns/" \
        --benchmark_repetitions=1 >"$work/log" 2>&1 || { cat "$work/log" >&2; exit 1; }
    # Calls of TimedFrame: callgrind names a function once, as "(ID) name", and by "(ID)" after.
    frames=$(awk '/^c?fn=\([0-9]+\) .*TimedFrame/ { match($0, /\([0-9]+\)/); id = substr($0, RSTART, RLENGTH) }
        /^cfn=/ { called = id != "" && index($0, "cfn=" id) == 1 }
        /^calls=/ && called { split($0, f, "[= ]"); n += f[2]; called = 0 }
        END { print n }' "$work/out")
    total=$(sed -n 's/^summary: //p' "$work/out")
    echo "$columns columns: $frames frames, $((total / frames)) instructions per frame"
    callgrind_annotate "$work/out" 2>/dev/null | grep -E '^ *[0-9,]+ \(' | sed -n 2,7p
done
