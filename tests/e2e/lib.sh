# Shared helpers for the end-to-end scripts: a virtual display, screenshots, process waits and a
# PASS/FAIL tally that ends with "N passed, M failed".
set -u

PASSED=0
FAILED=0
CLEANUP=()

Pass() { echo "PASS: $*"; PASSED=$((PASSED + 1)); }
Fail() { echo "FAIL: $*"; FAILED=$((FAILED + 1)); }
Check() { # Check "what" command...: PASS when the command succeeds
    local what=$1
    shift
    if "$@"; then Pass "$what"; else Fail "$what"; fi
}
Summary() {
    echo "$PASSED passed, $FAILED failed"
    [ "$FAILED" -eq 0 ]
}
RunCleanup() {
    local item
    for item in "${CLEANUP[@]}"; do eval "$item" || true; done
}
trap RunCleanup EXIT

# StartXvfb WxH: a virtual display of its own; sets DISPLAY and XVFB_PID. The server picks a free display
# number itself and reports it, so scripts running side by side never share one.
StartXvfb() {
    local size=$1 number_file
    number_file=$(mktemp)
    CLEANUP+=("rm -f '$number_file'")
    Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp 3>"$number_file" >/dev/null 2>&1 &
    local pid=$!
    XVFB_PID=$pid
    CLEANUP+=("kill $pid 2>/dev/null; wait $pid 2>/dev/null")
    for _ in $(seq 100); do
        if [ -s "$number_file" ] && DISPLAY=":$(head -n 1 "$number_file")" xdpyinfo >/dev/null 2>&1; then
            export DISPLAY=":$(head -n 1 "$number_file")"
            return 0
        fi
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    echo "cannot start Xvfb" >&2
    return 1
}

# GreenPixels FILE [WxH+X+Y] [MARGIN]: how many pixels of the screenshot (or of that area; "" for
# all) are clearly green: green above both red and blue by more than MARGIN (0 to 1, default 0.06).
GreenPixels() {
    local file=$1 area=${2:-} margin=${3:-0.06}
    local crop=()
    [ -n "$area" ] && crop=(-crop "$area" +repage)
    convert "$file" "${crop[@]}" -fx "g - max(r, b) > $margin" -format '%[fx:round(mean * w * h)]' info:
}

# NoSanitizerReport: true when $work/err holds no sanitizer report.
NoSanitizerReport() { ! grep -qE "ERROR: (Address|Leak)Sanitizer|runtime error:" "$work/err"; }

Screenshot() { import -window root "$1"; }

# WaitExit PID SECONDS: waits for a child of this shell to end and sets CODE to its exit code, or
# to "running" when it is still alive after the time. Not for $(...): a subshell cannot wait.
WaitExit() {
    local pid=$1 seconds=$2 steps
    steps=$(awk -v s="$seconds" 'BEGIN { print int(s * 20) }')
    for _ in $(seq "$steps"); do
        if ! kill -0 "$pid" 2>/dev/null; then
            wait "$pid"
            CODE=$?
            return
        fi
        sleep 0.05
    done
    CODE=running
}

# WaitWindow NAME SECONDS: "ID WIDTH HEIGHT X Y" of the first top-level window with that name.
WaitWindow() {
    local name=$1 seconds=$2 line
    for _ in $(seq $((seconds * 10))); do
        line=$(xwininfo -root -children 2>/dev/null | grep -F "\"$name\":" | head -n 1)
        if [ -n "$line" ]; then
            echo "$line" | sed -E 's/^ *(0x[0-9a-f]+) .* ([0-9]+)x([0-9]+)\+(-?[0-9]+)\+(-?[0-9]+) .*$/\1 \2 \3 \4 \5/'
            return 0
        fi
        sleep 0.1
    done
    return 1
}

# ClickOk WIDTH HEIGHT X Y: presses the OK button of a message box with that geometry (the one
# button sits centred near its bottom edge).
ClickOk() {
    xdotool mousemove $(($3 + $1 / 2)) $(($4 + $2 - 28)) click 1
}

# SaverFolder BUILD_DIR WHAT: a fresh folder holding a copy of the saver, and beside it a
# SorvaneBMP folder with the sample images ("samples"), none ("empty") or no folder ("missing").
SaverFolder() {
    local build=$1 what=$2 dir
    dir=$(mktemp -d)
    CLEANUP+=("chmod -R u+rwx '$dir' 2>/dev/null; rm -rf '$dir'")
    cp "$build/sorvane" "$dir/"
    case $what in
    samples) cp -r "$build/SorvaneBMP" "$dir/" ;;
    empty) mkdir "$dir/SorvaneBMP" ;;
    missing) ;;
    esac
    echo "$dir"
}
