#!/usr/bin/env bash
# End-to-end run of the Windows screen saver under Wine on a private Xvfb display: the back-end
# checks, the full-screen rain ended by a click, the settings message, the no-images message,
# and the preview inside a host window. Prints PASS/FAIL per scenario and "N passed, M failed".
# Usage: tests/wine/run_wine_tests.sh [WINDOWS_BUILD_DIR]   (default: build-windows in the source tree)
# Needs: wine (64-bit), Xvfb, xdotool, ImageMagick (import, convert), x11-utils (xdpyinfo).
set -u

build_dir=$(realpath "${1:-$(dirname "$0")/../../build-windows}")
saver=$build_dir/sorvane.scr
checks=$build_dir/tests/wine/win32_checks.exe
host=$build_dir/tests/wine/preview_host.exe
for file in "$saver" "$checks" "$host" "$build_dir/SorvaneBMP/sphere.bmp"; do
    [[ -f $file ]] || { echo "missing $file: build the windows preset first" >&2; exit 2; }
done

passed=0
failed=0
started=$SECONDS
work=$(mktemp -d)
xvfb_pid=
background_pids=()

Pass() { echo "PASS $1: $2"; passed=$((passed + 1)); }
Fail() { echo "FAIL $1: $2"; failed=$((failed + 1)); }

Cleanup()
{
    local pid
    for pid in "${background_pids[@]}"; do
        kill "$pid" 2>/dev/null
    done
    [[ -d $work/prefix ]] && wineserver -k 2>/dev/null
    [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null
    rm -rf "$work"
}
trap Cleanup EXIT

# True while the process runs; a finished child that has not been waited for counts as ended.
Running()
{
    local state
    state=$(ps -o stat= -p "$1" 2>/dev/null) || return 1
    [[ $state != Z* ]]
}

# Waits up to $2 seconds for process $1 to end; prints the tenths of a second it took.
WaitForEnd()
{
    local tenths=0
    while Running "$1"; do
        ((tenths >= $2 * 10)) && return 1
        sleep 0.1
        tenths=$((tenths + 1))
    done
    echo "$((tenths / 10)).$((tenths % 10))"
}

# Waits up to $2 seconds for a top-level window named exactly $1; prints its X id.
WaitForWindow()
{
    local id tries=0
    while ((tries < $2 * 5)); do
        id=$(xdotool search --name "^$1\$" 2>/dev/null | head -1)
        [[ -n $id ]] && { echo "$id"; return 0; }
        sleep 0.2
        tries=$((tries + 1))
    done
    return 1
}

# Pixels whose green is well above both red and blue, in the image after the given operations.
GreenPixels()
{
    local image=$1
    shift
    convert "$image" "$@" -separate \( -clone 0,2 -evaluate-sequence max \) -delete 0,2 \
        -compose minus_src -composite -threshold 15% -format '%[fx:round(mean*w*h)]' info:
}

PressReturn()
{
    xdotool windowfocus --sync "$1" 2>/dev/null
    xdotool key --window "$1" Return 2>/dev/null
}

# A display nobody uses.
display=
for number in $(seq 91 120); do
    if [[ ! -e /tmp/.X11-unix/X$number && ! -e /tmp/.X$number-lock ]]; then
        display=:$number
        break
    fi
done
[[ -n $display ]] || { echo "no free X display" >&2; exit 2; }
Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
export DISPLAY=$display
for _ in $(seq 50); do
    xdpyinfo >/dev/null 2>&1 && break
    sleep 0.1
done
xdpyinfo >/dev/null 2>&1 || { echo "Xvfb did not start on $display" >&2; exit 2; }

export WINEPREFIX=$work/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
mkdir -p "$WINEPREFIX"
echo "setting up a Wine prefix on $display ..."
timeout 180 wineboot -i >"$work/wineboot.log" 2>&1
timeout 60 wineserver -w
echo "prefix ready after $((SECONDS - started)) s"

# Back-end checks on the live desktop.
if output=$(timeout 60 wine "$checks" 2>&1); then
    Pass checks "$(echo "$output" | tr -d '\r' | grep -i 'font' | head -1)"
else
    Fail checks "$(echo "$output" | tr -d '\r' | grep FAIL | tr '\n' ';')"
fi

# Full screen: rain appears, a click ends it.
wine "$saver" /s >"$work/show.log" 2>&1 &
show_pid=$!
background_pids+=("$show_pid")
sleep 4
import -window root "$work/show.png"
green=$(GreenPixels "$work/show.png")
xdotool mousemove 512 384 click 1
# Wine without a window manager waits up to 2 s for a closed window to be withdrawn.
if ! took=$(WaitForEnd "$show_pid" 4); then
    Fail show "$green green pixels, but still running 4 s after the click"
else
    wait "$show_pid"
    code=$?
    if ((green > 5000 && code == 0)); then
        Pass show "$green green pixels after 4 s; ended ${took} s after the click, exit code $code"
    else
        Fail show "$green green pixels after 4 s; exit code $code after the click"
    fi
fi

# Settings: the message box, dismissed with Return.
wine "$saver" /c >"$work/configure.log" 2>&1 &
configure_pid=$!
background_pids+=("$configure_pid")
if ! window=$(WaitForWindow Sorvane 20); then
    Fail configure "no window named Sorvane appeared"
else
    PressReturn "$window"
    if ! took=$(WaitForEnd "$configure_pid" 5); then
        Fail configure "the message box did not end the program on Return"
    else
        wait "$configure_pid"
        code=$?
        ((code == 0)) && Pass configure "message box shown; Return ended it after ${took} s, exit code 0" ||
            Fail configure "exit code $code"
    fi
fi

# No images: the saver alone beside an empty SorvaneBMP.
mkdir -p "$work/empty/SorvaneBMP"
cp "$saver" "$work/empty/"
wine "$work/empty/sorvane.scr" /s >"$work/empty.log" 2>&1 &
empty_pid=$!
background_pids+=("$empty_pid")
if ! window=$(WaitForWindow Sorvane 20); then
    Fail no-images "no message box named Sorvane appeared"
else
    PressReturn "$window"
    if ! took=$(WaitForEnd "$empty_pid" 5); then
        Fail no-images "the message box did not end the program on Return"
    else
        wait "$empty_pid"
        code=$?
        ((code == 2)) && Pass no-images "message box shown; Return ended it after ${took} s, exit code 2" ||
            Fail no-images "exit code $code, expected 2"
    fi
fi

# Preview: the rain stays inside the host's 320 x 240 window at (200, 150) and ends with it.
left=200 top=150 width=320 height=240
wine "$host" "Z:${saver//\//\\}" $left $top $width $height 7 >"$work/host.log" 2>&1 &
host_pid=$!
background_pids+=("$host_pid")
sleep 5
import -window root "$work/preview.png"
inside=$(GreenPixels "$work/preview.png" -crop "${width}x${height}+${left}+${top}" +repage)
outside=$(GreenPixels "$work/preview.png" -fill black \
    -draw "rectangle $left,$top $((left + width - 1)),$((top + height - 1))")
if ! WaitForEnd "$host_pid" 15 >/dev/null; then
    Fail preview "the host did not finish"
else
    wait "$host_pid"
    code=$?
    report=$(tr -d '\r' <"$work/host.log" | grep -E 'saver|cannot' | tr '\n' ';')
    if ((inside > 1000 && outside == 0 && code == 0)); then
        Pass preview "$inside green pixels inside the host, $outside outside; $report"
    else
        Fail preview "$inside green pixels inside the host, $outside outside; host exit code $code; $report"
    fi
fi

cp "$work/show.png" /tmp/wine-shot.png 2>/dev/null
echo "Wine run took $((SECONDS - started)) s; screenshot of the full-screen run: /tmp/wine-shot.png"
echo "$passed passed, $failed failed"
((failed == 0))
