#!/usr/bin/env bash
# The saver at its true size on X11 screens of every density, measured on screenshots: with the
# desktop's Xft.dpi at 192 (200 %) on a 3840 x 2160 screen the characters are twice as tall as on a
# 1920 x 1080 screen at 96 dpi, the rain reaches as far across, and it is drawn sharp rather than
# doubled; 144 dpi (150 %) gives one and a half times; -scale wins over the desktop, and a bad
# -scale is a usage error. The message screen and the text in a host's window grow alike, and a
# folder name outside ASCII or a 150-character path stays inside both.
# Usage: scale_e2e.sh BUILD_DIR PICTURE_MEASURE HOST_WINDOW_PROGRAM MESSAGE_LINES_PROGRAM
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
build=$1
measure=$2
host_window=$3
message_lines=$4
work=$(mktemp -d)
CLEANUP+=("rm -rf '$work'")

# One small depth image, all white: every character of the largest size, on a grid coarse enough
# (64 columns across the screen) that characters stand apart and each can be measured.
mkdir "$work/images"
{
    printf 'P5 64 64 255\n'
    head -c 4096 /dev/zero | tr '\0' '\377'
} >"$work/white.pgm"
"$build/sorvane-tool" convert "$work/white.pgm" "$work/images/white.bmp" --size 64 >/dev/null || exit 1
dir=$(SaverFolder "$build" samples)


# RainOn SIZE DPI [OPTIONS...]: the saver on a screen of its own of that size, whose desktop says
# DPI (none when empty), until its rain is well under way; measures the fullest of a few shots.
RainOn() {
    local size=$1 dpi=$2 best=0 lit shot
    shift 2
    rm -f "$work/best.png"
    StartXvfb "$size" || return 1
    [ -n "$dpi" ] && echo "Xft.dpi: $dpi" | xrdb -merge
    "$dir/sorvane" -images "$work/images" "$@" 2>"$work/err" &
    local pid=$!
    WaitGreen "$work/shot.png" 10
    # After every flash the rain starts again from black: the fullest of several shots. A shot of
    # the flash itself (a green one lights the whole screen) holds no rain to measure.
    for shot in 1 2 3 4 5 6; do
        Screenshot "$work/shot.png"
        lit=$("$measure" "$work/shot.png" | awk '$1 == "lit" { print $2 }')
        [ "$lit" -gt "$best" ] && [ "$lit" -lt $((${size%x*} * ${size#*x} / 2)) ] &&
            { best=$lit; cp "$work/shot.png" "$work/best.png"; }
        sleep 0.4
    done
    # Characters stand 20 px apart and more; a letter's accent or dot a few pixels from it.
    "$measure" --join 8 "$work/best.png" >"$work/measure"
    xdotool click 1
    WaitExit $pid 5
    [ "$CODE" = running ] && kill $pid
    RUN_CODE=$CODE
    kill "$XVFB_PID"
    wait "$XVFB_PID" 2>/dev/null
}

# Character heights: the median of the characters' heights (8 px at 96 dpi).
RainOn 1920x1080 ""
standard_height=$(Field mark_height)
standard_reach=$(Ratio "$(Field extent 3)" 1920)
Check "96 dpi: rain measured ($(Field marks) marks, characters $standard_height px tall, reaching $standard_reach of the width)" \
    [ "$(Field marks)" -gt 200 ]

RainOn 3840x2160 192
double_height=$(Field mark_height)
ratio=$(Ratio "$double_height" "$standard_height")
Check "192 dpi: characters twice as tall ($double_height px against $standard_height: $ratio)" Within "$ratio" 1.7 2.3
reach=$(Ratio "$(Field extent 3)" 3840)
Check "192 dpi: the rain reaches as far across ($reach of the width against $standard_reach)" \
    Within "$(awk -v a="$reach" -v b="$standard_reach" 'BEGIN { print a - b }')" -0.06 0.06
uniform=$(Field uniform_blocks 1)
blocks=$(Field uniform_blocks 2)
Check "192 dpi: drawn sharp, not doubled ($uniform of $blocks lit 2 x 2 blocks of one colour)" \
    eval '[ "$blocks" -gt 1000 ] && [ $((uniform * 2)) -lt "$blocks" ]'
Check "192 dpi: exit code 0 after the click (got $RUN_CODE)" [ "$RUN_CODE" = 0 ]

RainOn 2880x1620 144
ratio=$(Ratio "$(Field mark_height)" "$standard_height")
Check "144 dpi: characters one and a half times as tall ($(Field mark_height) px: $ratio)" Within "$ratio" 1.25 1.75

RainOn 3840x2160 192 -scale 1
ratio=$(Ratio "$(Field mark_height)" "$standard_height")
Check "-scale 1 wins over the desktop's 192 dpi ($(Field mark_height) px: $ratio)" Within "$ratio" 0.75 1.3
RainOn 1920x1080 "" -scale 2
ratio=$(Ratio "$(Field mark_height)" "$standard_height")
Check "-scale 2 on a desktop that says nothing ($(Field mark_height) px: $ratio)" Within "$ratio" 1.7 2.3

StartXvfb 800x600 || exit 1
for value in 0 -1 abc 9 ""; do
    "$dir/sorvane" -scale "$value" >/dev/null 2>"$work/err"
    code=$?
    Check "-scale '$value': usage error, exit code 1 (got $code), saying what -scale takes" \
        eval '[ "$code" = 1 ] && grep -q "takes a number from 0.5 to 4" "$work/err"'
done

# MessageAt DPI SCALE: the no-images message on a 1920 x 1080 screen whose desktop says DPI (none
# when empty) lies in the lines worked out for it at that scale.
MessageAt() {
    StartXvfb 1920x1080 || return 1
    [ -n "$1" ] && echo "Xft.dpi: $1" | xrdb -merge
    local empty pid
    empty=$(SaverFolder "$build" empty)
    "$empty/sorvane" 2>"$work/err" &
    pid=$!
    CheckMessageShot "${1:-96} dpi" "$work/message-$2.png" "$2" "$(MessageText)"
    kill -TERM $pid
    WaitExit $pid 5
    [ "$CODE" = running ] && kill -KILL $pid
    kill "$XVFB_PID"
    wait "$XVFB_PID" 2>/dev/null
}
MessageAt "" 1
MessageAt 192 2

# HostedTextHeight DPI SIDE: the height of the no-images text's letters in a host's window of SIDE
# x SIDE/16*9 pixels on a screen whose desktop says DPI (none when empty).
HostedTextHeight() {
    local width=$2 height=$(($2 * 9 / 16)) empty host pid
    StartXvfb 1920x1080 || return 1
    [ -n "$1" ] && echo "Xft.dpi: $1" | xrdb -merge
    "$host_window" 0 0 $width $height >"$work/host" &
    host=$!
    for _ in $(seq 50); do [ -s "$work/host" ] && break; sleep 0.1; done
    empty=$(SaverFolder "$build" empty)
    XSCREENSAVER_WINDOW=$(cat "$work/host") "$empty/sorvane" 2>/dev/null &
    pid=$!
    WaitCountAbove 500 10 eval 'Screenshot "$work/hosted.png" && "$measure" --light "$work/hosted.png" ${width}x$height+0+0 | awk "\$1 == \"lit\" { print \$2 }"' &&
        "$measure" --light "$work/hosted.png" ${width}x$height+0+0 | awk '$1 == "mark_height" { print $2 }'
    kill -TERM $pid $host
    wait $pid $host 2>/dev/null
    kill "$XVFB_PID"
    wait "$XVFB_PID" 2>/dev/null
}
standard_text=$(HostedTextHeight "" 640)
double_text=$(HostedTextHeight 192 1280)
Check "192 dpi: the text in a host's window twice as tall ($double_text px against $standard_text)" \
    Within "$(Ratio "$double_text" "$standard_text")" 1.7 2.3

# Messages with a folder name outside ASCII and a 150-character path: the message screen and a
# host's window keep every line of text inside, clear of their edges.
long=$work/depth-images/Im$(printf '\xc3\xa1')genes/$(printf 'a%.0s' $(seq 70))/$(printf 'b%.0s' $(seq 50))
Check "the folder path is over 150 characters (${#long})" [ "${#long}" -gt 150 ]
StartXvfb 1280x720 || exit 1
"$dir/sorvane" -images "$long" 2>"$work/err" &
pid=$!
CheckMessageShot "long path on the message screen" "$work/long.png" 1 "$(MessageText)"
"$measure" --light "$work/long.png" 1280x720+0+0 >"$work/measure"
Check "long path on the message screen: text clear of both sides by its margin of 80 px ($(Field extent 1)..$(Field extent 3) of 1280)" \
    eval '[ "$(Field extent 1)" -ge 80 ] && [ "$(Field extent 3)" -le 1200 ]'
kill -TERM $pid
WaitExit $pid 5
Check "long path on the message screen: the no-images exit code 2 (got $CODE)" [ "$CODE" = 2 ]
Check "long path: stderr names the folder as given" grep -qF "$long" "$work/err"

"$host_window" 100 100 640 360 >"$work/host" &
host_pid=$!
CLEANUP+=("kill $host_pid 2>/dev/null")
for _ in $(seq 50); do [ -s "$work/host" ] && break; sleep 0.1; done
XSCREENSAVER_WINDOW=$(cat "$work/host") "$dir/sorvane" -images "$long" 2>/dev/null &
pid=$!
if WaitCountAbove 200 10 eval 'Screenshot "$work/hosted.png" && "$measure" --light "$work/hosted.png" 640x360+100+100 | awk "\$1 == \"lit\" { print \$2 }"'; then
    "$measure" --light "$work/hosted.png" 640x360+100+100 >"$work/measure"
    Check "long path in a host's window: text inside it, clear of its sides ($(Field extent 1)..$(Field extent 3) of 640)" \
        eval '[ "$(Field extent 1)" -ge 20 ] && [ "$(Field extent 3)" -le 620 ]'
else
    Fail "long path in a host's window: the message is drawn"
fi
kill -TERM $pid
WaitExit $pid 5
Check "hosted message: SIGTERM ends it with the no-images exit code 2 (got $CODE)" [ "$CODE" = 2 ]

Summary
