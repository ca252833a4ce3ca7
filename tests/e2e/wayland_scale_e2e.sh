#!/usr/bin/env bash
# End-to-end checks of the saver's density on Wayland (headless sway, 2560 x 1440 outputs): at
# scale 2 the rain and the message are drawn for the output's pixels, not drawn at half size and
# doubled by sway; at scale 1.5 (this sway has no fractional scale: it says 2 and scales the buffer
# down) the message is sway's reduction of a 2x drawing, not its enlargement of a 1x one; a 1x and
# a 2x output side by side are each drawn for their own pixels; -scale 2 on a 1x output draws the
# 2x layout. Prints the glyph heights measured at scales 1, 1.5 and 2.
# Usage: wayland_scale_e2e.sh BUILD_DIR VIRTUAL_POINTER MESSAGE_LINES
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
build=$1
virtual_pointer=$2
message_lines=$3
. "$here/wayland_lib.sh"

# Doubled FILE: how many pixels differ from the picture made of one pixel of each aligned 2 x 2
# block; none when sway doubled a half-size picture.
Doubled() {
    convert "$1" -sample 50% -sample 200% "$work/doubled.png"
    compare -metric AE "$1" "$work/doubled.png" null: 2>&1
}

# ShotNotDoubled FILE OUTPUT: a screenshot of the output shows rain that differs from a doubling by
# more than 10000 pixels; sets DOUBLED to the count. How far it differs grows with how much rain
# there is, so it is polled for (just after the start or a flash there is little); a doubled
# picture never differs at all.
ShotNotDoubled() {
    ShotHas "$1" "$2" 1000 GreenPixels || return 1
    DOUBLED=$(Doubled "$1")
    [ "$DOUBLED" -gt 10000 ]
}

# GlyphHeight FILE: the tallest run of light pixels in any column: the message's tallest stroke
# (its brackets).
GlyphHeight() {
    convert "$1" -colorspace gray -threshold 50% -trim +repage -negate -compress none pbm:- |
        awk 'NR == 1 { next } NR == 2 { width = $1; next }
             { for (i = 1; i <= NF; ++i) { x = n % width; run[x] = $i == "1" ? run[x] + 1 : 0;
                   if (run[x] > tallest) tallest = run[x]; ++n } }
             END { print tallest + 0 }'
}

# SurfaceSize OUTPUT: "WIDTH HEIGHT" of the output in logical units, as sway lays it out.
SurfaceSize() {
    AsUser swaymsg -t get_outputs | jq -r ".[] | select(.name == \"$1\") | \"\\(.rect.width) \\(.rect.height)\""
}

StartSway "output HEADLESS-1 resolution 1280x720 scale 1" || exit 1
PlugPointer || exit 1

# Scale 1: the message in its lines, and the glyph height to compare with.
StartSaver empty
CheckMessage "scale 1" HEADLESS-1 1
height_1=$(GlyphHeight "$work/message-HEADLESS-1.png")
Click 100 100
EndCheck "scale 1, no images: a click" 2

# -scale 2 on that 1x output: the 2x layout on the output's own pixels.
SAVER_DIR=$(SaverFolder "$build" empty)
CLEANUP+=("rm -rf '$SAVER_DIR'")
chmod -R a+rX "$SAVER_DIR"
StartAsUser "$SAVER_DIR/sorvane" -scale 2 >"$work/out" 2>"$work/err"
CheckMessage "-scale 2 on a 1x output" HEADLESS-1 2
Click 100 100
EndCheck "-scale 2, no images: a click" 2

# Scale 2.
AsUser swaymsg output HEADLESS-1 resolution 2560x1440 scale 2 >/dev/null
StartSaver samples
Check "scale 2: rain" Poll 20 ShotHas "$work/rain-2.png" HEADLESS-1 1000 GreenPixels
Poll 20 ShotNotDoubled "$work/rain-2.png" HEADLESS-1
Check "scale 2: the rain is drawn for the output's pixels, not doubled ($DOUBLED pixels differ from a doubling)" \
    [ "$DOUBLED" -gt 10000 ]
Click 100 100
EndCheck "scale 2: a click" 0
StartSaver empty
CheckMessage "scale 2" HEADLESS-1 2
height_2=$(GlyphHeight "$work/message-HEADLESS-1.png")
Click 100 100
EndCheck "scale 2, no images: a click" 2

# Scale 1.5: sway says 2 and scales the buffer down to the output. The screenshot then holds the
# lines of the message drawn at 2x for the output's logical size, reduced; not those of a 1x
# drawing enlarged, whose lines break and end elsewhere.
AsUser swaymsg output HEADLESS-1 resolution 2560x1440 scale 1.5 >/dev/null
read -r width height < <(SurfaceSize HEADLESS-1)
StartSaver empty
CheckMessage "scale 1.5, a 2x drawing reduced" HEADLESS-1 2 $((width * 2)) $((height * 2))
MessageLines "$work/message-HEADLESS-1.png" 1 "$(MessageText)" "$width" "$height"
enlarged=$?
Check "scale 1.5: not a 1x drawing enlarged ($(cat "$work/lines.out"))" [ $enlarged = 1 ]
height_15=$(GlyphHeight "$work/message-HEADLESS-1.png")
Click 100 100
EndCheck "scale 1.5, no images: a click" 2
StartSaver samples
Check "scale 1.5: rain" Poll 20 ShotHas "$work/rain-15.png" HEADLESS-1 1000 GreenPixels
kill -TERM $PID
EndCheck "scale 1.5: SIGTERM" 0

echo "INFO: glyph heights (tallest stroke of the message): $height_1 px at scale 1, $height_15 px at 1.5, $height_2 px at 2"
Check "the glyphs at scale 2 are twice as tall as at 1 ($height_2 and $height_1 px)" \
    awk -v a="$height_2" -v b="$height_1" 'BEGIN { exit !(a >= 1.8 * b && a <= 2.2 * b) }'
Check "the glyphs at scale 1.5 are one and a half times as tall as at 1 ($height_15 and $height_1 px)" \
    awk -v a="$height_15" -v b="$height_1" 'BEGIN { exit !(a >= 1.35 * b && a <= 1.65 * b) }'

# A 1x and a 2x output side by side: each part drawn for its own output's pixels.
AsUser swaymsg output HEADLESS-1 resolution 1280x720 scale 1 position 0 0 >/dev/null
AddOutput HEADLESS-2 resolution 2560x1440 scale 2 position 1280 0 || exit 1
StartSaver samples
Check "1x beside 2x: rain on the 1x output" Poll 20 ShotHas "$work/mixed-rain-1.png" HEADLESS-1 1000 GreenPixels
Check "1x beside 2x: rain on the 2x output" Poll 20 ShotHas "$work/mixed-rain-2.png" HEADLESS-2 1000 GreenPixels
Poll 20 ShotNotDoubled "$work/mixed-rain-2.png" HEADLESS-2
Check "1x beside 2x: the 2x output's rain is not doubled ($DOUBLED pixels differ from a doubling)" [ "$DOUBLED" -gt 10000 ]
Click 100 100
EndCheck "1x beside 2x: a click" 0
StartSaver empty
CheckMessage "1x beside 2x, the 1x output" HEADLESS-1 1
CheckMessage "1x beside 2x, the 2x output" HEADLESS-2 2
Click 100 100
EndCheck "1x beside 2x, no images: a click" 2

[ -n "${WAYLAND_E2E_KEEP:-}" ] && cp "$work"/*.png "$WAYLAND_E2E_KEEP"/
Summary
