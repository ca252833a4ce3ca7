#!/usr/bin/env bash
# End-to-end run of the Windows screen saver under Wine on a private Xvfb display: the download
# (zip contents, the manifest in the .scr), the back-end checks, the full-screen rain ended by a
# click, the settings message, the no-images and run-time error boxes, and the preview inside a
# host window: rain, or the message drawn in it with no box. Prints PASS/FAIL per scenario and
# "N passed, M failed".
# Usage: tests/wine/run_wine_tests.sh [WINDOWS_BUILD_DIR]   (default: build-windows in the source tree)
# Needs: wine (64-bit), Xvfb, xdotool, ImageMagick (import, convert), x11-utils, icoutils (wrestool).
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../e2e/lib.sh"

build_dir=$(realpath "${1:-$here/../../build-windows}")
saver=$build_dir/sorvane.scr
checks=$build_dir/tests/wine/win32_checks.exe
host=$build_dir/tests/wine/preview_host.exe
for file in "$saver" "$checks" "$host" "$build_dir/SorvaneBMP/sphere.bmp"; do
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

# A copy of the saver beside a SorvaneBMP folder with the samples, none, or one broken image.
SaverCopy() {
    local dir
    dir=$(mktemp -d "$work/saver.XXXXXX")
    cp "$saver" "$dir/"
    mkdir "$dir/SorvaneBMP"
    case $1 in
    samples) cp "$build_dir"/SorvaneBMP/*.bmp "$dir/SorvaneBMP/" ;;
    broken) printf 'BM not really an image' >"$dir/SorvaneBMP/broken.bmp" ;;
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
    listing=$(cmake -E tar tf "$zip" | sort | tr '\n' ' ')
    expected="INSTALL.txt SorvaneBMP/ SorvaneBMP/ripple.bmp SorvaneBMP/sphere.bmp SorvaneBMP/word.bmp sorvane.scr "
    mkdir "$work/unzipped"
    (cd "$work/unzipped" && cmake -E tar xf "$zip")
    if [[ $listing == "$expected" ]] && cmp -s "$work/unzipped/sorvane.scr" "$saver" &&
        grep -q 'System32' "$work/unzipped/INSTALL.txt"; then
        Pass "bundle: $(basename "$zip") holds $listing"
    else
        Fail "bundle: $(basename "$zip") holds $listing; expected $expected with the built saver and install notes"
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
timeout 60 wineserver -w
echo "prefix ready after $((SECONDS - started)) s"

# Back-end checks on the live desktop.
if output=$(timeout 120 wine "$checks" 2>&1); then
    Pass "checks: $(echo "$output" | tr -d '\r' | grep -iE 'font|GDI' | tr '\n' ';')"
else
    Fail "checks: $(echo "$output" | tr -d '\r' | grep FAIL | tr '\n' ';')"
fi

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

BoxThenReturn configure 0 "$work/configure.log" wine "$saver" /c
BoxThenReturn no-images 2 "$work/empty.log" wine "$(SaverCopy empty)" /s
BoxThenReturn run-time-error 1 "$work/broken.log" wine "$(SaverCopy broken)" /s

# The preview host's 320 x 240 window at (200, 150).
left=200 top=150 width=320 height=240
area=${width}x${height}+${left}+${top}

# StartPreview SAVER LOG: the host with the saver in it; sets PID and STOP (the file that closes it).
StartPreview() {
    STOP=$work/stop.$RANDOM
    StartInBackground "$2" wine "$host" "$(WindowsPath "$1")" $left $top $width $height "$(WindowsPath "$STOP")"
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

# PreviewMessage NAME IMAGES EXPECTED_CODE: a preview whose saver cannot rain draws its message
# as text in the host's window, opens no box, and ends with the host with the code.
PreviewMessage() {
    local name=$1 shot=$work/$1.png lit=0 green boxes
    LOG=$work/$name.log
    StartPreview "$(SaverCopy "$2")" "$LOG"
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

cp "$work/show.png" /tmp/wine-shot.png 2>/dev/null
echo "Wine run took $((SECONDS - started)) s; screenshots: /tmp/wine-shot.png, /tmp/wine-preview-*.png"
Summary
