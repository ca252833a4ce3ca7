#!/usr/bin/env bash
# End-to-end run of the Windows screen saver under Wine on a private Xvfb display: the download
# (zip contents, the manifest in the .scr), the back-end checks (with the settings, Form2 and the
# WIC decoder), a folder of photos that carry their depth raining from it, the full-screen rain
# ended by a click, the no-images and run-time error boxes, and
# the preview inside a host window: rain, or the message drawn in it with no box; a bad -scale as
# a usage error; the settings dialog driven as a user would (settings_scenarios.sh); the installer
# (silent install, the installed copy raining, silent uninstall); two monitors on Xorg's dummy
# driver, a rain on each and one across both with -span, one monitor removed and put back while the
# saver runs (monitor_scenarios.sh); the rain at 96, 144 and 192 dpi
# (LogPixels) and with -scale, measured on screenshots, and Form2 at 144 and 192 dpi. Prints
# PASS/FAIL per scenario and "N passed, M failed".
# Usage: tests/wine/run_wine_tests.sh [WINDOWS_BUILD_DIR]   (default: build-windows in the source tree)
# Needs: wine (64-bit), Xvfb, xdotool, ImageMagick (import, convert), x11-utils, icoutils (wrestool),
# nsis (makensis), file; for two monitors, root, Xorg with its dummy driver, x11-xserver-utils
# (xrandr) and openbox.
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../e2e/lib.sh"
. "$here/pictures.sh"
. "$here/settings_scenarios.sh"
. "$here/installer_scenarios.sh"
. "$here/tool_scenarios.sh"
. "$here/monitor_scenarios.sh"

build_dir=$(realpath "${1:-$here/../../build-windows}")
saver=$build_dir/sorvane.scr
checks=$build_dir/tests/wine/win32_checks.exe
host=$build_dir/tests/wine/preview_host.exe
tool=$build_dir/sorvane-tool.exe
for file in "$saver" "$tool" "$checks" "$host" "$build_dir/SorvaneBMP/sphere.bmp"; do
    [[ -f $file ]] || { echo "missing $file: build the windows preset first" >&2; exit 2; }
done

started=$SECONDS
work=$(mktemp -d)
CLEANUP+=("rm -rf '$work'")

# Wine draws text without smoothing: its green is pure, so a larger margin than the Linux
# canvas's keeps dim noise out.
WineGreen() { GreenPixels "$1" "${2:-}" 0.15; }
ShotWineGreen() { Screenshot "$1" && WineGreen "$@"; }

# Pixels of the area that are not near black (a quarter of full brightness or more).
LitPixels() {
    convert "$1" -crop "$2" +repage -colorspace gray -threshold 25% -format '%[fx:round(mean * w * h)]' info:
}

ShotLitPixels() { Screenshot "$1" && LitPixels "$@"; }

# Tenths of a second since a time taken with Now.
Now() { date +%s%N; }
Since() { echo "$((($(date +%s%N) - $1) / 100000000))" | sed -E 's/^([0-9]*)([0-9])$/\1.\2/; s/^\./0./'; }

PressReturn() {
    xdotool windowfocus --sync "$1" 2>/dev/null
    xdotool key --window "$1" Return 2>/dev/null
}

# StartInBackground LOG COMMAND...: starts a Wine program; sets PID, killed at the end if alive.
StartInBackground() {
    local log=$1
    shift
    "$@" >"$log" 2>&1 &
    PID=$!
    CLEANUP=("kill $PID 2>/dev/null" "${CLEANUP[@]}")
}

# A copy of the saver beside a SorvaneBMP folder with the samples, the sphere alone, none, one broken
# image, or one image of a single gray (gray: see the density scenarios).
SaverCopy() {
    local dir
    dir=$(mktemp -d "$work/saver.XXXXXX")
    cp "$saver" "$dir/"
    mkdir "$dir/SorvaneBMP"
    case $1 in
    samples) cp "$build_dir"/SorvaneBMP/*.bmp "$dir/SorvaneBMP/" ;;
    sphere) cp "$build_dir"/SorvaneBMP/sphere.bmp "$dir/SorvaneBMP/" ;;
    broken) printf 'BM not really an image' >"$dir/SorvaneBMP/broken.bmp" ;;
    gray) convert -size 32x32 xc:'rgb(127,127,127)' -type TrueColor "BMP3:$dir/SorvaneBMP/gray.bmp" ;;
    esac
    echo "$dir/sorvane.scr"
}

WindowsPath() { echo "Z:${1//\//\\}"; }

# --- The download: no Wine needed.
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build_dir/CMakeCache.txt")
zip=$build_dir/sorvane-$version-windows.zip
rm -f "$zip"
if ! (cd "$build_dir" && cpack -G ZIP >"$work/cpack.log" 2>&1) || [[ ! -f $zip ]]; then
    Fail "bundle: cpack made no $(basename "$zip"): $(tail -n 3 "$work/cpack.log" | tr '\n' ' ')"
else
    listing=$(cmake -E tar tf "$zip" | LC_ALL=C sort | tr '\n' ' ')
    expected="INSTALL.txt SorvaneBMP/ SorvaneBMP/ripple.bmp SorvaneBMP/sphere.bmp SorvaneBMP/word.bmp sorvane-tool.exe sorvane.scr "
    mkdir "$work/unzipped"
    (cd "$work/unzipped" && cmake -E tar xf "$zip")
    if [[ $listing == "$expected" ]] && cmp -s "$work/unzipped/sorvane.scr" "$saver" &&
        cmp -s "$work/unzipped/sorvane-tool.exe" "$build_dir/sorvane-tool.exe" &&
        grep -q 'System32' "$work/unzipped/INSTALL.txt"; then
        Pass "bundle: $(basename "$zip") holds $listing"
    else
        Fail "bundle: $(basename "$zip") holds $listing; expected $expected with the built saver and tool and install notes"
    fi
fi
# The manifest is resource 1 of type 24 (RT_MANIFEST), which the loader reads at start.
manifest=$(wrestool -x --raw --type=24 --name=1 "$saver" 2>&1)
if grep -q '<dpiAwareness[^>]*>PerMonitorV2' <<<"$manifest" && grep -q '<dpiAware[^>]*>true/pm<' <<<"$manifest"; then
    Pass "manifest: resource 24/1 of sorvane.scr declares PerMonitorV2 (true/pm before Windows 10)"
else
    Fail "manifest: resource 24/1 of sorvane.scr: $(head -c 300 <<<"$manifest")"
fi

# --- Wine on a private display.
StartXvfb 1024x768 || exit 2
export WINEPREFIX=$work/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
# Before the folder holding the prefix goes.
CLEANUP=("WINEPREFIX='$WINEPREFIX' wineserver -k 2>/dev/null" "${CLEANUP[@]}")
mkdir -p "$WINEPREFIX"
echo "setting up a Wine prefix on $DISPLAY ..."
timeout 180 wineboot -i >"$work/wineboot.log" 2>&1
# The checks program's windows are left unmanaged: Wine then does not wait up to 2 s, for a window
# manager that is not there, each time one of its many windows closes. It takes no input from X,
# so no focus is lost; the saver, driven by keys, keeps the default.
wine reg add 'HKCU\Software\Wine\AppDefaults\win32_checks.exe\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
timeout 60 wineserver -w
echo "prefix ready after $((SECONDS - started)) s"

# RunChecks DPI [ARGUMENT...]: the back-end checks on the live desktop, set to that dpi.
RunChecks() {
    local output dpi=$1
    shift
    if output=$(timeout 120 wine "$checks" --dpi "$dpi" "$@" 2>&1); then
        Pass "checks at $dpi dpi $*: $(echo "$output" | tr -d '\r' | grep -iE 'desktop|font|GDI|message|dialog|pictures|BMP' | tr '\n' ';')"
    else
        Fail "checks at $dpi dpi $*: $(echo "$output" | tr -d '\r' | grep FAIL | tr '\n' ';')"
    fi
}
MakePictures "$work/pictures"
RunChecks 96 --pictures "$(WindowsPath "$work/pictures")"
RunToolScenarios
ShowDepthPhotos
RunPassOverScenarios

# Full screen: rain appears (over 5000 clearly green pixels: a few hundred characters), a click
# ends it.
StartInBackground "$work/show.log" wine "$saver" /s
show_pid=$PID
green=0
for _ in $(seq 60); do
    Screenshot "$work/show.png"
    green=$(WineGreen "$work/show.png")
    ((green > 5000)) && break
    sleep 0.5
done
xdotool mousemove 512 384 click 1
clicked=$(Now)
# Wine without a window manager waits up to 2 s for a closed window to be withdrawn.
WaitExit "$show_pid" 5
if ((green > 5000)) && [[ $CODE == 0 ]]; then
    Pass "show: $green green pixels; ended $(Since "$clicked") s after the click, exit code 0"
else
    Fail "show: $green green pixels; exit code $CODE after the click"
fi

# BoxThenReturn NAME EXPECTED_CODE LOG COMMAND...: a message box named Sorvane appears; Return
# dismisses it and ends the program with the code.
BoxThenReturn() {
    local name=$1 expected=$2 log=$3 window
    shift 3
    StartInBackground "$log" "$@"
    local pid=$PID
    if ! window=$(WaitWindow Sorvane 30); then
        Fail "$name: no window named Sorvane appeared"
        return
    fi
    PressReturn "${window%% *}"
    local pressed
    pressed=$(Now)
    WaitExit "$pid" 5
    if [[ $CODE == "$expected" ]]; then
        Pass "$name: message box shown; Return ended it after $(Since "$pressed") s, exit code $CODE"
    else
        Fail "$name: exit code $CODE after Return on the box, expected $expected"
    fi
}

BoxThenReturn no-images 2 "$work/empty.log" wine "$(SaverCopy empty)" /s
BoxThenReturn run-time-error 1 "$work/broken.log" wine "$(SaverCopy broken)" /s

# A bad -scale (as a user might put in a shortcut) is a usage error: there is no console, so it is
# the program's message, in a box, and the exit code is 1. The box's text is not readable from
# X; the error output carries the same words.
unclear=""
for bad in 0 -1 abc 9; do
    BoxThenReturn "usage: -scale $bad" 1 "$work/usage.log" wine "$saver" /s -scale "$bad"
    { grep -qF "\"$bad\" is not a scale: -scale takes a number from 0.5 to 4" "$work/usage.log" &&
        grep -qF "usage: sorvane.scr" "$work/usage.log"; } ||
        unclear+=" $bad: $(tr -d '\r' <"$work/usage.log" | head -c 200)"
done
if [[ -z $unclear ]]; then
    Pass "usage: each bad -scale named with what the option takes"
else
    Fail "usage: unclear messages:$unclear"
fi

# Help and the version: no host passes them, and with no console they come in a box, exit code 0.
BoxThenReturn "help: /?" 0 "$work/help.log" wine "$saver" '/?'
if grep -qF "usage: sorvane.scr" "$work/help.log" && grep -qF "/images DIR" "$work/help.log"; then
    Pass "help: /? shows the usage with the options"
else
    Fail "help: /? said: $(tr -d '\r' <"$work/help.log" | head -c 300)"
fi
BoxThenReturn "version: --version" 0 "$work/version.log" wine "$saver" --version
if grep -qE "Sorvane [0-9]+\.[0-9]+\.[0-9]+" "$work/version.log"; then
    Pass "version: --version shows $(grep -oE "Sorvane [0-9.]+" "$work/version.log")"
else
    Fail "version: --version said: $(tr -d '\r' <"$work/version.log" | head -c 300)"
fi

# The preview host's 320 x 240 window at (200, 150).
left=200 top=150 width=320 height=240
area=${width}x${height}+${left}+${top}

# StartPreview SAVER LOG [WORD...]: the host with the saver in it, the words added to the saver's
# command line; sets PID and STOP (the file that closes it).
StartPreview() {
    local saver_path=$1 log=$2
    shift 2
    STOP=$work/stop.$RANDOM
    StartInBackground "$log" wine "$host" "$(WindowsPath "$saver_path")" $left $top $width $height \
        "$(WindowsPath "$STOP")" "$@"
}

# EndPreview NAME EXPECTED_CODE: closes the host; the saver must end with the code. A failure
# also tells SEEN, what the caller saw before.
EndPreview() {
    touch "$STOP"
    WaitExit "$PID" 20
    local report
    report="$SEEN; $(tr -d '\r' <"$LOG" | grep -E 'saver|cannot' | tr '\n' ';')"
    if [[ $CODE != 0 ]]; then
        Fail "$1: the host did not see the saver end ($CODE); $report"
        return 1
    fi
    grep -q "saver ended with exit code $2\$" <(tr -d '\r' <"$LOG") || {
        Fail "$1: expected the saver to end with exit code $2; $report"
        return 1
    }
}

# Preview: the rain stays inside the host's window and ends with it.
LOG=$work/host.log
StartPreview "$saver" "$LOG"
WaitCountAbove 1000 30 ShotWineGreen "$work/preview.png" "$area"
inside=$COUNT
outside=$(($(WineGreen "$work/preview.png") - inside))
SEEN="$inside green pixels inside the host, $outside outside"
if EndPreview preview 0; then
    if ((inside > 1000 && outside == 0)); then
        Pass "preview: $inside green pixels inside the host, $outside outside; the saver ended with it, exit code 0"
    else
        Fail "preview: $SEEN"
    fi
fi

# PreviewMessage NAME IMAGES EXPECTED_CODE [WORD...]: a preview whose saver cannot rain draws its
# message as text in the host's window, opens no box, and ends with the host with the code.
PreviewMessage() {
    local name=$1 shot=$work/$1.png lit=0 green boxes
    LOG=$work/$name.log
    StartPreview "$(SaverCopy "$2")" "$LOG" "${@:4}"
    # Text, not rain: over 300 lit pixels (a few dozen letters).
    WaitCountAbove 300 30 ShotLitPixels "$shot" "$area"
    lit=$COUNT
    green=$(WineGreen "$shot" "$area")
    boxes=$(xwininfo -root -children | grep -c '"Sorvane"')
    SEEN="$lit lit and $green green pixels in the preview, $boxes windows named Sorvane"
    EndPreview "$name" "$3" || return
    if ((lit > 300 && green == 0 && boxes == 0)); then
        Pass "$name: the message is drawn in the preview ($lit lit pixels), no box; the saver ended with the host, exit code $3"
    else
        Fail "$name: $SEEN"
    fi
    cp "$shot" "/tmp/wine-$name.png" 2>/dev/null
}

PreviewMessage preview-no-images empty 2
PreviewMessage preview-run-time-error broken 1
PreviewMessage preview-usage-error samples 1 -scale abc

RunSettingsScenarios

# --- The installer (installer_scenarios.sh).
RunInstallerScenarios

# --- Two monitors, on an X server of their own (monitor_scenarios.sh).
RunMonitorScenarios

# --- Density, last, as it changes the display and the dpi: the rain is laid out on a logical
# screen of (physical / s) pixels and drawn s times as large, s being the monitor's dpi / 96 or
# -scale. The same rain on desktops of 960 x 540 at 96 dpi, 1440 x 810 at 144 and 1920 x 1080 at
# 192 must then be the same picture, 1.5 and 2 times as large. The rain is random, so the
# pictures are compared by what the rule fixes, on the union of screenshots: the tallest glyph,
# the first lit column and row, and where the rightmost column of glyphs starts.
#
# The image is 32 x 32 of one gray, 127: every glyph then has the same size (6 points: 8 pixels
# at 96 dpi, 12 at 144, 16 at 192, no rounding in between) and the same colour, the columns and
# rows are 30 logical pixels apart, so that no two glyphs touch, and the depth push (0.94 logical
# pixels per column from the middle) moves column 1 to x = 16 and column 31 to x = 944 (column 0
# is off the screen). Were the push left in physical pixels while the column spacing and the
# glyphs grew, those two would land 14 pixels off at 192 dpi and 7 at 144; were the layout not
# logical, the rain would fill a corner or run off the screen.
gray_saver=$(SaverCopy gray)
# Columns 1 to 31 and rows 1 to 17 show on the logical 960 x 540 screen.
ShownColumns=31
ShownRows=17

# Runs MASK x|y: the lit runs of a black and white picture along x (its columns of glyphs) or y
# (its rows): "COUNT FIRST LAST", where the first and the last run start. Gaps narrower than
# 10 logical pixels (a 96th of the width) are inside a column or row: the glyphs seen so far in
# it need not cover all of it.
Runs() {
    local width geometry
    width=$(identify -format %w "$1")
    if [[ $2 == x ]]; then geometry="${width}x1!"; else geometry="1x$(identify -format %h "$1")!"; fi
    convert "$1" -scale "$geometry" -threshold 0 -depth 8 txt:- |
        awk -F'[,:]' -v axis="$2" -v gap="$((width / 96))" 'NR > 1 && /#FFFFFF/ {
            pos = axis == "x" ? $1 : $2
            if (count == 0 || pos - end > gap) { ++count; if (count == 1) first = pos; last = pos }
            end = pos }
            END { print count + 0, first, last }'
}

CURRENT_SIZE=""
# UseDesktop WxH DPI: a display of that size (a new Xvfb when the size changes) with Wine's
# LogPixels at the dpi; Wine reads it when its server starts, so the server is let go first.
# Wine keeps a record of the screens between its sessions, brought up to date as a session's
# desktop starts; a saver started on a new display was once laid out for the display before. So
# a new display is used once it is the size Wine reports to a program, looked at up to three
# times. False, with UNUSABLE saying why, when the display cannot be had or used.
UseDesktop() {
    local size=$1 dpi=$2 tries screen new=""
    UNUSABLE=""
    timeout 60 wineserver -w
    if [[ $size != "$CURRENT_SIZE" ]]; then
        [[ -n $CURRENT_SIZE ]] && kill "$XVFB_PID" 2>/dev/null
        StartXvfb "$size" || { UNUSABLE="Xvfb did not start"; return 1; }
        CURRENT_SIZE=$size new=1
    fi
    wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null 2>&1
    timeout 60 wineserver -w || { UNUSABLE="Wine did not end within 60 s"; return 1; }
    [[ -n $new ]] || return 0
    for tries in 1 2 3; do
        screen=$(timeout 60 wine "$checks" --screen 2>/dev/null | tr -d '\r')
        timeout 60 wineserver -w || { UNUSABLE="Wine did not end within 60 s"; return 1; }
        [[ $screen == "$size" ]] && return 0
        UNUSABLE="Wine reports a screen of ${screen:-no size} on it"
        echo "$UNUSABLE (look $tries of 3)"
    done
    return 1
}

# RainAt NAME WxH DPI [WORD...]: the gray rain full screen on that desktop (with the words added
# to "/s"), ended with a click. Screenshots are taken until their union of lit pixels (green at a
# quarter of full brightness or more) shows every column and row that fits on the screen (a
# column may stay empty for seconds), for up to 120 s; a shot taken during a colour flash, over a
# third lit, is left out. Sets MEASURED="TALLEST LEFT TOP LAST": the tallest lit shape's height,
# the first lit column and row, where the last column of glyphs starts; and SHAPES, how many.
# False, after a FAIL, when the columns and rows on the screen are not those of the layout.
RainAt() {
    local name=$1 size=$2 dpi=$3 union=$work/$1-union.png shot=$work/$1-shot.png
    local mask=$work/$1-mask.png fraction columns=(0) rows=(0) shots=0
    shift 3
    MEASURED="" SHAPES=0
    if ! UseDesktop "$size" "$dpi"; then
        Fail "$name: no $size display: $UNUSABLE"
        return 1
    fi
    StartInBackground "$work/$name.log" wine "$gray_saver" /s "$@"
    local pid=$PID
    WaitCountAbove 100 30 ShotWineGreen "$shot"
    convert "$shot" -channel G -separate +channel -threshold 100% "$union" # all black
    # Twelve shots at least: each cell's glyphs, one over the other, then reach the font's full
    # height, which 8 shots at 96 dpi sometimes missed by a pixel.
    # Shots go on until every column and row has shown (a column may stay empty for a while, and
    # longer on a loaded machine), with 120 s as a limit that only tells a hang.
    local until=$((SECONDS + 120))
    while ((shots < 12 || ((columns[0] < ShownColumns || rows[0] < ShownRows) && SECONDS < until))); do
        Screenshot "$shot"
        ((++shots))
        convert "$shot" -channel G -separate +channel -threshold 25% "$mask"
        fraction=$(convert "$mask" -format '%[fx:mean]' info:)
        awk -v f="$fraction" 'BEGIN { exit !(f < 0.33) }' || continue
        convert "$union" "$mask" -compose Lighten -composite "$union"
        read -ra columns <<<"$(Runs "$union" x)"
        read -ra rows <<<"$(Runs "$union" y)"
    done
    cp "$shot" "/tmp/wine-$name.png" 2>/dev/null
    xdotool mousemove 100 100 click 1
    WaitExit "$pid" 5
    local shapes
    shapes=$(convert "$union" -define connected-components:verbose=true -connected-components 8 null: |
        awk 'NR > 1 && $NF ~ /255/ { split($2, size, /[x+]/); print size[2] }')
    SHAPES=$(wc -l <<<"$shapes")
    MEASURED="$(sort -n <<<"$shapes" | tail -n 1) ${columns[1]:-} ${rows[1]:-} ${columns[2]:-}"
    echo "$name: $shots shots, ${columns[0]} columns, ${rows[0]} rows, $SHAPES lit shapes; tallest, left, top, last column: $MEASURED"
    if [[ $CODE != 0 ]]; then
        Fail "$name: exit code $CODE after the click"
        return 1
    fi
    if ((columns[0] != ShownColumns || rows[0] != ShownRows)); then
        Fail "$name: ${columns[0]} columns and ${rows[0]} rows of glyphs after $shots shots, not $ShownColumns and $ShownRows: not the logical screen's layout (or a rain too sparse); tallest, left, top, last column $MEASURED"
        return 1
    fi
}

# ScaledBy NAME FACTOR: NAME's measures (MEASURED) are FACTOR times the 96-dpi ones (BASE), each
# within 2 pixels: the glyphs' outlines and bearings differ by a pixel between sizes.
ScaledBy() {
    local name=$1 factor=$2 verdict
    verdict=$(awk -v base="$BASE" -v seen="$MEASURED" -v f="$factor" 'BEGIN {
        split("tallest left top last", what, " "); split(base, b, " "); split(seen, s, " ")
        for (i = 1; i <= 4; ++i) {
            want = b[i] * f; d = s[i] - want
            if (s[i] == "" || d > 2 || d < -2) out = out " " what[i] " " s[i] " (want " want ")"
        }
        print out }')
    if [[ -n $MEASURED && -z $verdict ]]; then
        Pass "$name: tallest glyph, first column, first row and last column $MEASURED: $factor x the 96-dpi $BASE"
    else
        Fail "$name: not $factor x the 96-dpi picture ($BASE):${verdict:- nothing measured}"
    fi
}

if RainAt density-96 960x540 96; then
    BASE=$MEASURED
    Pass "density-96: the rain at 96 dpi on 960 x 540: tallest glyph, first column, first row, last column $BASE"
    RainAt density-192-scale-1 960x540 192 -scale 1 && ScaledBy "density: -scale 1 wins over 192 dpi" 1
    RainAt density-144 1440x810 144 && ScaledBy "density-144: 1440 x 810 at 144 dpi" 1.5
    RunChecks 144 --dialog
    RunSettingsAt 144
    RainAt density-192 1920x1080 192 && ScaledBy "density-192: 1920 x 1080 at 192 dpi" 2
    RunChecks 192
    RunSettingsAt 192
    RainAt density-96-scale-2 1920x1080 96 -scale 2 && ScaledBy "density: -scale 2 wins over 96 dpi" 2
fi

cp "$work/show.png" /tmp/wine-shot.png 2>/dev/null
echo "Wine run took $((SECONDS - started)) s; screenshots: /tmp/wine-shot.png, /tmp/wine-preview-*.png, /tmp/wine-installed.png, /tmp/wine-density-*.png, /tmp/wine-settings-*.png"
Summary
