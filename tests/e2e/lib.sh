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
    # Only the script itself cleans up: a subshell started with ( ... ) & that is signalled before
    # it execs would run this trap too, and take the script's servers and folders with it.
    [ "$BASHPID" = "$$" ] || return 0
    local item
    for item in "${CLEANUP[@]}"; do eval "$item" || true; done
}
trap RunCleanup EXIT

# The saver reads the user's settings file: the scripts' runs read only the ones they write. The
# folder is open to the users the hosts run as.
SETTINGS_HOME=$(mktemp -d)
chmod 755 "$SETTINGS_HOME"
export XDG_CONFIG_HOME=$SETTINGS_HOME
CLEANUP+=("rm -rf '$SETTINGS_HOME'")

# StartXvfb WxH: a virtual display of its own; sets DISPLAY and XVFB_PID. It keeps its state (the
# resource database that xrdb loads) when its last client leaves. The server picks a free display
# number itself and reports it, so scripts running side by side never share one.
StartXvfb() {
    local size=$1 number_file
    number_file=$(mktemp)
    CLEANUP+=("rm -f '$number_file'")
    Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp -noreset 3>"$number_file" >/dev/null 2>&1 &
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

# CanStartTwoMonitors: true when StartTwoMonitors can work here (root, Xorg, the dummy driver).
CanStartTwoMonitors() {
    [ "$(id -u)" = 0 ] && [ -e /usr/lib/xorg/modules/drivers/dummy_drv.so ] && command -v Xorg >/dev/null
}

# StartTwoMonitors: Xorg with the dummy video driver on a display of its choosing, its screen two
# monitors 800x600+0+0 and 800x600+800+0 as RandR tells clients; sets DISPLAY. Xvfb cannot show
# two monitors (it has one RandR output, and its Xinerama screens overlap).
StartTwoMonitors() {
    local dir
    dir=$(mktemp -d)
    CLEANUP+=("rm -rf '$dir'")
    cat >"$dir/xorg.conf" <<'CONFIG'
Section "Device"
    Identifier "card"
    Driver "dummy"
    VideoRam 32000
EndSection
Section "Monitor"
    Identifier "monitor"
    HorizSync 5.0-1000.0
    VertRefresh 5.0-200.0
    Modeline "800x600" 40.0 800 840 968 1056 600 601 605 628
EndSection
Section "Screen"
    Identifier "screen"
    Device "card"
    Monitor "monitor"
    DefaultDepth 24
    SubSection "Display"
        Depth 24
        Virtual 1600 600
        Modes "800x600"
    EndSubSection
EndSection
CONFIG
    mkdir "$dir/xorg.conf.d"
    Xorg -displayfd 3 -config "$dir/xorg.conf" -configdir "$dir/xorg.conf.d" -logfile "$dir/xorg.log" \
        -noreset -nolisten tcp 3>"$dir/display" >/dev/null 2>&1 &
    local pid=$!
    CLEANUP+=("kill $pid 2>/dev/null; wait $pid 2>/dev/null")
    for _ in $(seq 100); do
        if [ -s "$dir/display" ] && DISPLAY=":$(head -n 1 "$dir/display")" xdpyinfo >/dev/null 2>&1; then
            export DISPLAY=":$(head -n 1 "$dir/display")"
            xrandr --addmode DUMMY1 800x600 && xrandr --output DUMMY1 --mode 800x600 --right-of DUMMY0 || return 1
            # The driver reports the second output connected only once the outputs are probed
            # again, which plain xrandr does; until then a client that asks without probing sees one.
            xrandr >/dev/null
            return
        fi
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    echo "cannot start Xorg with the dummy driver" >&2
    tail -n 20 "$dir/xorg.log" >&2
    return 1
}

# GreenPixels FILE [WxH+X+Y] [MARGIN]: how many pixels of the screenshot (or of that area; "" for
# all) are clearly green: green above both red and blue by more than MARGIN (0 to 1, default 0.06),
# worked out as min(g - r, g - b) with whole-image operations (a per-pixel -fx takes tens of
# seconds on a full screen), printed to the unit (not 1e+06).
GreenPixels() {
    local file=$1 area=${2:-} margin=${3:-0.06}
    local crop=()
    [ -n "$area" ] && crop=(-crop "$area" +repage)
    convert "$file" "${crop[@]}" -write mpr:shot +delete \
        \( \( mpr:shot -channel G -separate +channel \) \( mpr:shot -channel R -separate +channel \) \
        -compose Minus_Src -composite \) \
        \( \( mpr:shot -channel G -separate +channel \) \( mpr:shot -channel B -separate +channel \) \
        -compose Minus_Src -composite \) \
        -compose Darken -composite -threshold "$(awk -v m="$margin" 'BEGIN { print m * 100 }')%" \
        -precision 16 -format '%[fx:round(mean * w * h)]' info:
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

# TimedExit PID [SECONDS]: waits for a child of this shell to end (3 s unless told) in steps of
# 10 ms; sets CODE to its exit code (or "running") and MS to the milliseconds from the call to the exit.
TimedExit() {
    local pid=$1 seconds=${2:-3} start
    start=$(date +%s%N)
    for _ in $(seq $((seconds * 100))); do
        if ! kill -0 "$pid" 2>/dev/null; then
            wait "$pid"
            CODE=$?
            MS=$((($(date +%s%N) - start) / 1000000))
            return
        fi
        sleep 0.01
    done
    CODE=running
    MS=none
}

# WaitWindow NAME SECONDS: "ID WIDTH HEIGHT X Y" of the first mapped window with that name anywhere
# in the tree (a window manager puts its frame between it and the root), X and Y on the screen.
WaitWindow() {
    local name=$1 seconds=$2 id line
    for _ in $(seq $((seconds * 10))); do
        for id in $(xwininfo -root -tree 2>/dev/null | grep -F "\"$name\":" | awk '{print $1}'); do
            line=$(xwininfo -id "$id" 2>/dev/null)
            if echo "$line" | grep -q "Map State: IsViewable"; then
                echo "$id $(echo "$line" | awk '/Width:/ {w=$2} /Height:/ {h=$2} /Absolute upper-left X:/ {x=$4} /Absolute upper-left Y:/ {y=$4} END {print w, h, x, y}')"
                return 0
            fi
        done
        sleep 0.1
    done
    return 1
}

# SaverWindows: the lines of `xwininfo -root -tree` that name a window of the saver: its rain
# window "Form1", named "Sorvane" while it shows a message, or any window of its class "sorvane".
SaverWindows() { xwininfo -root -tree 2>/dev/null | grep -E '"(Form1|Sorvane)"|\("sorvane" ' || true; }

# WaitNoSaverWindow SECONDS: true once no window of the saver is left.
WaitNoSaverWindow() {
    for _ in $(seq $(($1 * 10))); do
        [ -z "$(SaverWindows)" ] && return 0
        sleep 0.1
    done
    return 1
}

# ClickOk WIDTH HEIGHT X Y: clicks the window with that geometry near the middle of its bottom edge
# (a click anywhere on the message screen answers it).
ClickOk() {
    xdotool mousemove $(($3 + $1 / 2)) $(($4 + $2 - 28)) click 1
}

# Field NAME [INDEX]: a figure from the last picture_measure output, kept in $work/measure.
# Ratio A B: A / B to two places. Within X LOW HIGH: true when LOW <= X <= HIGH.
Field() { awk -v name="$1" -v index_="${2:-1}" '$1 == name { print $(1 + index_) }' "$work/measure"; }
Ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }'; }
Within() { awk -v x="$1" -v low="$2" -v high="$3" 'BEGIN { exit !(x >= low && x <= high) }'; }

# PixelsWhere FILE AREA CONDITION: how many pixels of the area of the screenshot meet an fx condition
# of r, g and b (0 to 1), e.g. 'r > 0.8 && g > 0.8 && b > 0.8'.
PixelsWhere() {
    convert "$1" -crop "$2" +repage -fx "$3" -precision 16 -format '%[fx:round(mean * w * h)]' info:
}

# Poll SECONDS COMMAND...: true once the command succeeds within the time (whole seconds, counted
# from the call to the millisecond: $SECONDS could leave a one-second poll almost no time at all).
Poll() {
    local end=$((${EPOCHREALTIME/./} / 1000 + $1 * 1000))
    shift
    while [ $((${EPOCHREALTIME/./} / 1000)) -lt $end ]; do
        "$@" && return 0
        sleep 0.1
    done
    return 1
}

# WaitCountAbove MIN SECONDS COMMAND...: runs the command, which prints a count, four times a
# second until the count is above MIN; sets COUNT to the last count. False on timeout.
COUNT=0
WaitCountAbove() {
    local min=$1 seconds=$2
    shift 2
    for _ in $(seq $((seconds * 4))); do
        COUNT=$("$@")
        [ "$COUNT" -gt "$min" ] && return 0
        sleep 0.25
    done
    return 1
}

# DrawsOn PID FILE SECONDS [SHOT...]: true once the saver PID, still running, has changed the screen
# twice with rain on it (screenshots into FILE.*): two more frames shown. It reads all waiting input
# just after showing a frame, so by the second it has read whatever was sent before the call and
# has not ended on it. For checks that input changes nothing, in place of a fixed wait. SHOT is
# the command that takes a screenshot into the file named after it (default: the X root window;
# on Wayland, wayland_lib.sh's Shot with its output).
DrawsOn() {
    local pid=$1 file=$2 seconds=$3 changes=0 stop
    local shot=("${@:4}")
    [ ${#shot[@]} -eq 0 ] && shot=(ScreenshotPpm)
    stop=$(($(date +%s) + seconds))
    "${shot[0]}" "$file.before" "${shot[@]:1}"
    while [ "$(date +%s)" -lt "$stop" ]; do
        kill -0 "$pid" 2>/dev/null || return 1
        "${shot[0]}" "$file.now" "${shot[@]:1}"
        if ! cmp -s "$file.before" "$file.now" && [ "$(GreenPixels "$file.now")" -gt 100 ]; then
            changes=$((changes + 1))
            [ $changes = 2 ] && break
        fi
        mv "$file.now" "$file.before"
    done
    [ $changes = 2 ] && kill -0 "$pid" 2>/dev/null
}
ScreenshotPpm() { import -window root "ppm:$1"; }

# ShotGreenPixels FILE [AREA] [MARGIN] and ShotPixelsWhere FILE AREA CONDITION: a screenshot into
# FILE, counted as GreenPixels and PixelsWhere count; for WaitCountAbove.
ShotGreenPixels() { Screenshot "$1" && GreenPixels "$@"; }
ShotPixelsWhere() { Screenshot "$1" && PixelsWhere "$@"; }

# MessageText: the no-images message of the saver that runs now, once it has said it on stderr.
MessageText() {
    Poll 10 grep -q "^Sorvane: " "$work/err" && sed -n 's/^Sorvane: //p' "$work/err"
}

# The font the saver draws with: the first of DejaVu Sans and the other sans-serif fonts that
# covers Windows-1252, which is DejaVu Sans itself wherever the saver can run.
message_font=$(fc-match -f '%{file}' 'DejaVu Sans')

# MessageLines FILE SCALE TEXT [DRAWN_WIDTH DRAWN_HEIGHT]: true when the screenshot holds the
# no-images message with its caption and prompt in the lines that $message_lines works out for
# it from the font and the layout rules (not from the saver's layout code); its findings go to
# $work/lines.out. Its status is 1 when the message is drawn elsewhere, and anything else when
# the check itself could not be made, so a check that the message is not so drawn asks for 1.
MessageLines() {
    "$message_lines" "$1" "$message_font" "$2" Sorvane "[ OK ]" "$3" "${@:4}" >"$work/lines.out"
}

# ShotMessageLines FILE SCALE TEXT [AREA]: a screenshot of the X screen (cut to the area WxH+X+Y
# when one is given) holds the no-images message in its lines (MessageLines).
ShotMessageLines() {
    Screenshot "$1" && { [ -z "${4:-}" ] || convert "$1" -crop "$4" +repage "$1"; } && MessageLines "$1" "$2" "$3"
}

# CheckMessageShot WHAT FILE SCALE TEXT [AREA]: the X screen comes to hold the message so, within
# 10 s; checked, with what message_lines found.
CheckMessageShot() {
    Poll 10 ShotMessageLines "${@:2}"
    Check "$1: the message in the lines worked out for it ($(cat "$work/lines.out"))" MessageLines "$2" "$3" "$4"
}

# WaitGreen FILE SECONDS [AREA...]: takes screenshots into FILE until each area (whole screen when
# none) holds more than 100 green pixels; sets GREEN to the counts of the last shot. False on timeout.
WaitGreen() {
    local file=$1 seconds=$2 area ok
    shift 2
    local areas=("$@")
    [ ${#areas[@]} -eq 0 ] && areas=("")
    for _ in $(seq $((seconds * 2))); do
        Screenshot "$file"
        GREEN=""
        ok=1
        for area in "${areas[@]}"; do
            local count
            count=$(GreenPixels "$file" $area)
            GREEN="$GREEN $count"
            [ "$count" -gt 100 ] || ok=0
        done
        [ $ok = 1 ] && return 0
        sleep 0.5
    done
    return 1
}

# StartOpenbox: the openbox window manager on $DISPLAY, waited for until it manages the screen.
# An openbox that dies at start-up is started again (twice at most), and what it said is shown.
StartOpenbox() {
    local config attempt pid
    config=$(mktemp -d)
    CLEANUP+=("rm -rf '$config'")
    for attempt in 1 2 3; do
        XDG_CONFIG_HOME=$config openbox --sm-disable >"$config/log" 2>&1 &
        pid=$!
        CLEANUP+=("kill $pid 2>/dev/null; wait $pid 2>/dev/null")
        for _ in $(seq 100); do
            xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && return 0
            kill -0 "$pid" 2>/dev/null || break
            sleep 0.1
        done
        echo "openbox did not start (attempt $attempt on $DISPLAY):" >&2
        sed 's/^/  openbox: /' "$config/log" >&2
    done
    echo "cannot start openbox" >&2
    return 1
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

# The sphere's rain measured on screenshots, for the scripts that compare monitors' rains with one
# screen's; they set $measure (the picture_measure program), $build and $work.
# Lit FILE: how many pixels of it are lit. Extent FILE [AREA]: "LEFT TOP RIGHT BOTTOM" of the lit
# rain in that area (the whole picture without one), relative to it.
Lit() { "$measure" "$1" | awk '$1 == "lit" { print $2 }'; }
Extent() { "$measure" "$@" | awk '$1 == "extent" { print $2, $3, $4, $5 }'; }
# SphereReference SIZE SCALE [AREA]: the extent of the sphere's rain ($work/sphere) on one screen of
# that size and scale as the headless renderer draws it (one screen, no layout of monitors), the
# brightest of several moments: what a monitor's rain, or a spanned one, must show.
SphereReference() {
    local frames renders=() area lit
    area=$((${1%x*} * ${1#*x}))
    for frames in 300 450 600 750 900 1050 1200; do
        "$build/sorvane-tool" render --images "$work/sphere" --size "$1" --scale "$2" --frames $frames \
            --clock 12:00:27 --out "$work/reference-$frames.png" >/dev/null || return 1
        lit=$(Lit "$work/reference-$frames.png")
        [ $((lit * 10)) -lt $((area * 4)) ] && renders+=("$work/reference-$frames.png")
    done
    convert "${renders[@]}" -evaluate-sequence max "$work/reference.png" &&
        Extent "$work/reference.png" "${3:-$1+0+0}"
}
