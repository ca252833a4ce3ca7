#!/usr/bin/env bash
# The saver over a desktop's panel, under two window managers that treat windows differently:
# openbox with the tint2 panel on its top layer, and the tiling i3 with its bar (which would give
# an ordinary window only the space beside the bar). The rain covers the whole screen, none of
# the panel's colour is left, and a click ends it.
# Usage: panels_e2e.sh BUILD_DIR
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
build=$1
work=$(mktemp -d)
CLEANUP+=("rm -rf '$work'")

for program in openbox tint2 i3; do
    command -v $program >/dev/null || { echo "SKIP: $program is not installed"; exit 0; }
done

# Panels in pure magenta, which neither the rain nor its flashes (no blue) ever draw.
Magenta() { PixelsWhere "$1" "$2" 'r > 0.9 && g < 0.1 && b > 0.9'; }
cat >"$work/tint2rc" <<'CONFIG'
panel_items = C
panel_size = 100% 40
panel_position = bottom center horizontal
panel_layer = top
panel_background_id = 1
background_color = #ff00ff 100
border_width = 0
time1_format = %H:%M
CONFIG
printf '# i3 config file (v4)\nfont pango:DejaVu Sans 8\nbar {\n    status_command true\n    position bottom\n    colors {\n        background #ff00ff\n    }\n}\n' \
    >"$work/i3config"

# CoveredRain FILE PANEL: a screenshot into FILE; its green pixels where none of the panel shows,
# else 0 (for WaitCountAbove).
CoveredRain() {
    Screenshot "$1"
    if [ "$(Magenta "$1" "$2")" = 0 ]; then GreenPixels "$1"; else echo 0; fi
}

# Covers WM_NAME BAR_HEIGHT: the panel is up; the saver's rain then covers it, and a click ends it.
Covers() {
    local name=$1 bar=$2 dir pid
    local panel=1280x${bar}+0+$((720 - bar))
    WaitCountAbove 1000 10 ShotPixelsWhere "$work/desktop.png" "$panel" 'r > 0.9 && g < 0.1 && b > 0.9'
    Check "$name: its panel is on screen ($COUNT magenta pixels)" [ "$COUNT" -gt 1000 ]
    dir=$(SaverFolder "$build" samples)
    "$dir/sorvane" 2>"$work/err" &
    pid=$!
    # Shots are taken until one shows the panel covered (the window manager may take a moment to
    # carry out the full-screen state) and rain enough to tell (a shot just after the start or a
    # flash holds little); 30 s only tell a hang.
    WaitCountAbove 1000 30 CoveredRain "$work/rain.png" "$panel"
    Check "$name: the rain covers the panel ($(Magenta "$work/rain.png" "$panel") magenta pixels left, $(GreenPixels "$work/rain.png") green)" \
        eval '[ "$(Magenta "$work/rain.png" "$panel")" = 0 ] && [ "$(GreenPixels "$work/rain.png")" -gt 1000 ]'
    xdotool mousemove 640 360 click 1
    TimedExit $pid 10
    [ "$CODE" = running ] && kill $pid
    Check "$name: a click ends it with exit code 0 (exit $CODE after $MS ms)" [ "$CODE" = 0 ]
}

StartXvfb 1280x720 || exit 1
StartOpenbox || exit 1
tint2 -c "$work/tint2rc" >/dev/null 2>&1 &
CLEANUP+=("kill $! 2>/dev/null")
Covers "openbox with tint2" 40

StartXvfb 1280x720 || exit 1
i3 -c "$work/i3config" >"$work/i3.log" 2>&1 &
CLEANUP+=("kill $! 2>/dev/null")
Covers "i3 with its bar" 18

Summary
