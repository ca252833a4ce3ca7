# Shared helpers for the Wayland end-to-end scripts (sourced after lib.sh): a session of the user
# that runs the compositor (sway refuses root, so as root that user is nobody), sway headless with
# its outputs and a bar, input devices for its seat, screenshots of one output, pixel counts, the
# saver started from a fresh folder (or behind wayland_proxy), clicks, and its ending timed.
# The scripts set build (and the helpers they use: virtual_pointer, solid_window, proxy,
# mutter_input) before sourcing this.
unset DISPLAY

# A background subshell that a signal ends before its exec runs the script's EXIT trap, and with it
# the whole clean-up (compositor and folders included): only the script itself cleans up.
trap '[ "$BASHPID" = "$$" ] && RunCleanup' EXIT

as_user=()
owner=$(id -un):$(id -gn)
if [ "$(id -u)" -eq 0 ]; then
    as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
    owner=nobody:nogroup
fi

# Folders of that user's: a home for the compositor's config and screenshots, and the session's
# runtime folder.
work=$(mktemp -d)
runtime=$(mktemp -d)
CLEANUP+=("rm -rf '$work' '$runtime'")
chown "$owner" "$work" "$runtime"
chmod 700 "$runtime"

# The helper programs the user runs, copied into the user's home and the scripts' names for them
# pointed at the copies: the build may lie in a folder closed to that user (a clone in root's home),
# and KWin trusts a client with fake input only once it has read the client's executable.
mkdir -p "$work/bin"
for helper in virtual_pointer virtual_keyboard solid_window proxy mutter_input; do
    [ -f "${!helper:-}" ] || continue # unset, or a bench's placeholder
    cp "${!helper}" "$work/bin/"
    printf -v "$helper" '%s' "$work/bin/$(basename "${!helper}")"
done
chmod -R a+rX "$work/bin"

# Runs a command as that user in the compositor's session, from that user's home: the folder the
# tests were started from may be closed to the user (a clone in root's home), and a program that
# cannot enter its working folder fails (a terminal cannot start its shell). The session is set
# only once known: with an empty SWAYSOCK, swaymsg would look for any sway of that user's.
# Sanitizer settings pass through, for runs of a sanitized build, with a suppressions file they
# name copied where the user can read it (a sanitizer that cannot read it aborts the program).
session=()
for name in ASAN_OPTIONS UBSAN_OPTIONS LSAN_OPTIONS; do
    value=${!name:-}
    [ -n "$value" ] || continue
    if [[ $value =~ suppressions=([^:]+) ]]; then
        cp "${BASH_REMATCH[1]}" "$work/bin/$name.supp" && chmod a+r "$work/bin/$name.supp"
        value=${value/"${BASH_REMATCH[1]}"/"$work/bin/$name.supp"}
    fi
    session+=("$name=$value")
done
AsUser() {
    (cd "$work" && exec env -i PATH="$PATH" HOME="$work" XDG_RUNTIME_DIR="$runtime" "${session[@]}" "${as_user[@]}" "$@")
}
# The same in the background; PID is then the command's own process (env and setpriv exec it).
StartAsUser() {
    (cd "$work" && exec env -i PATH="$PATH" HOME="$work" XDG_RUNTIME_DIR="$runtime" "${session[@]}" "${as_user[@]}" "$@") &
    PID=$!
}

# WaylandSocket: the name of the compositor's socket in the runtime folder, once there is one.
WaylandSocket() { (cd "$runtime" && ls wayland-* 2>/dev/null | grep -v lock | head -n 1); }

# StartSway CONFIG_LINES: sway headless with that config (an output, a bar, ...); sets SWAY_PID and
# adds the session's WAYLAND_DISPLAY and SWAYSOCK.
StartSway() {
    printf '%s\nxwayland disable\n' "$1" >"$work/config"
    chmod 644 "$work/config"
    StartAsUser env WLR_BACKENDS=headless WLR_RENDERER=pixman WLR_LIBINPUT_NO_DEVICES=1 \
        sway -c "$work/config" >"$work/sway.log" 2>&1
    local pid=$PID socket ipc
    SWAY_PID=$pid
    CLEANUP+=("kill $pid 2>/dev/null; wait $pid 2>/dev/null")
    for _ in $(seq 100); do
        socket=$(WaylandSocket)
        ipc=$(ls "$runtime"/sway-ipc.* 2>/dev/null | head -n 1)
        if [ -n "$socket" ] && [ -n "$ipc" ]; then
            session+=(WAYLAND_DISPLAY="$socket" SWAYSOCK="$ipc")
            WAYLAND_SOCKET_NAME=$socket
            AsUser swaymsg -t get_version >/dev/null 2>&1 && return 0
        fi
        kill -0 $pid 2>/dev/null || break
        sleep 0.1
    done
    echo "cannot start sway:" >&2
    cat "$work/sway.log" >&2
    return 1
}

# A bar whose background no picture of the rain holds: its pixels are easy to count.
BarConfig='bar {
    position top
    colors {
        background #ff00ff
    }
}'

# AddOutput NAME GEOMETRY...: one more headless output, named NAME by sway, set up with the rest
# (e.g. "resolution 1280x720 position 1280 0").
AddOutput() {
    local name=$1
    shift
    AsUser swaymsg create_output >/dev/null &&
        Poll 5 eval "AsUser swaymsg -t get_outputs | jq -e '.[] | select(.name == \"$name\")' >/dev/null" &&
        AsUser swaymsg output "$name" "$@" >/dev/null
}

# A headless seat has no pointer, so no client would get a button; a virtual mouse gives it one.
# POINTER_PID is the device's program: SIGUSR1 moves it.
PlugPointer() {
    StartAsUser "$virtual_pointer" >"$work/pointer.out" 2>&1
    POINTER_PID=$PID
    CLEANUP+=("kill $PID 2>/dev/null; wait $PID 2>/dev/null")
    Poll 10 grep -q ready "$work/pointer.out" && return 0
    cat "$work/pointer.out" >&2
    return 1
}

# MovePointer: the virtual pointer moves, and has said so.
MovePointer() {
    local before
    before=$(grep -c moved "$work/pointer.out")
    kill -USR1 "$POINTER_PID"
    Poll 5 eval '[ "$(grep -c moved "$work/pointer.out")" -gt '"$before"' ]'
}

# EndsOnInput WHAT PID: the virtual pointer moves; swayidle must then resume and end the saver PID.
# It is waited for up to 10 s: a limit that only tells a hang, not a speed to be met; the time it
# took is printed.
EndsOnInput() {
    MovePointer
    local start=${EPOCHREALTIME/./}
    Poll 10 Gone "$2"
    local ms=$(((${EPOCHREALTIME/./} - start) / 1000))
    Check "$1: swayidle resumes and the saver is gone (after $ms ms)" Gone "$2"
}

# SessionPid NAME: sets SESSION_PID to a process of that name that runs in this session (its
# XDG_RUNTIME_DIR is the session's): one that the compositor or the session bus started and left
# to init. (The kernel keeps 15 characters of a process's name.)
SessionPid() {
    local pid
    for pid in $(pgrep -x "${1:0:15}"); do
        # One that has ended since pgrep listed it is passed over quietly (its environ is gone).
        if { tr '\0' '\n' <"/proc/$pid/environ"; } 2>/dev/null | grep -qx "XDG_RUNTIME_DIR=$runtime"; then
            SESSION_PID=$pid
            return 0
        fi
    done
    return 1
}

# Gone PID: the process has ended (a zombie that init has yet to reap counts as ended).
Gone() { [ ! -e "/proc/$1" ] || [ "$(awk '{ print $3 }' "/proc/$1/stat" 2>/dev/null)" = Z ]; }

# Likewise a keyboard: a virtual one that stays plugged in, so that the saver has its keyboard before
# wtype's keys come (each wtype plugs in a keyboard of its own only while it runs).
PlugKeyboard() {
    StartAsUser wtype -s 3600000
    CLEANUP+=("kill $PID 2>/dev/null; wait $PID 2>/dev/null")
    Poll 10 eval "AsUser swaymsg -t get_seats | grep -q '\"capabilities\": 3'"
}

# Shot FILE [OUTPUT] [-c]: a screenshot of one output (all of them when none; -c: with the pointer).
Shot() {
    local file=$1 output=${2:-} options=()
    [ -n "$output" ] && options+=(-o "$output")
    [ -n "${3:-}" ] && options+=("$3")
    AsUser grim "${options[@]}" "$runtime/shot.png" && cp "$runtime/shot.png" "$1"
}

# Counts of pixels of a screenshot (or of an area WxH+X+Y of it), without -fx, which takes seconds
# a screenshot: bright gray (message text, a white pointer; never the rain) and the bar's magenta
# (green is lib.sh's GreenPixels). Printed to the unit: ImageMagick would print a count of a million
# or more as 1e+06 unless told its precision.
LightPixels() {
    local file=$1 area=${2:-}
    local crop=()
    [ -n "$area" ] && crop=(-crop "$area" +repage)
    convert "$file" "${crop[@]}" -separate -background white -compose darken -flatten -threshold 60% \
        -precision 16 -format '%[fx:round(mean * w * h)]' info:
}
Magenta() {
    convert "$1" -fill black +opaque '#ff00ff' -fill white -opaque '#ff00ff' -precision 16 -format '%[fx:round(mean * w * h)]' info:
}

# ShotHas FILE OUTPUT LIMIT COUNTER: takes a screenshot of the output; true when the counter's figure
# exceeds LIMIT.
ShotHas() {
    Shot "$1" "$2" && [ "$("$4" "$1")" -gt "$3" ]
}

# True when a screenshot with the pointer drawn in shows nothing light around the pointer, which
# sits at (X, Y) of the output's own picture.
NoPointerAt() {
    Shot "$1" "$2" -c && [ "$(LightPixels "$1" 40x40+$(($3 - 10))+$(($4 - 10)))" = 0 ]
}

# StartSaver WHAT [VARIABLE=VALUE...]: the saver from a fresh folder (samples, empty, missing, bad,
# or a folder whose files are its images) as that user, with those variables set; sets PID and
# SAVER_DIR. SAVER_FOLDER_NAME, when set, names the folder that holds the saver (inside a fresh one).
StartSaver() {
    local base
    if [ "$1" = bad ]; then
        base=$(SaverFolder "$build" empty)
        printf 'BM not really an image' >"$base/SorvaneBMP/bad.bmp"
    elif [ -d "$1" ]; then
        base=$(SaverFolder "$build" empty)
        cp "$1"/* "$base/SorvaneBMP/"
    else
        base=$(SaverFolder "$build" "$1")
    fi
    CLEANUP+=("rm -rf '$base'")
    SAVER_DIR=$base
    if [ -n "${SAVER_FOLDER_NAME:-}" ]; then
        SAVER_DIR="$base/$SAVER_FOLDER_NAME"
        mkdir -p "$SAVER_DIR"
        mv "$base/sorvane" "$base/SorvaneBMP" "$SAVER_DIR/"
    fi
    chmod -R a+rX "$base"
    StartAsUser env "${@:2}" "$SAVER_DIR/sorvane" >"$work/out" 2>"$work/err"
}

# Click X Y: the left button at that place of the layout of all outputs.
Click() {
    AsUser swaymsg seat - cursor set "${1:-100}" "${2:-100}" >/dev/null &&
        AsUser swaymsg seat - cursor press button1 >/dev/null &&
        AsUser swaymsg seat - cursor release button1 >/dev/null
}

# EndCheck WHAT EXPECTED: waits for the saver to end and checks its exit code. The wait is up to
# 10 s: a limit that only tells a hang, not a speed to be met (the benchmarks measure speed).
EndCheck() {
    WaitExit $PID 10
    local code=$CODE
    [ "$code" = running ] && kill -KILL $PID && wait $PID 2>/dev/null
    Check "$1 ends it with exit code $2 (got $code)" [ "$code" = "$2" ]
    # A sanitized build's reports, whatever else the case looks at on stderr.
    NoSanitizerReport || { Fail "$1: a sanitizer report on stderr"; cat "$work/err" >&2; }
}

# NoSaverSurface OUTPUT...: true when every output shows the desktop again: the bar's magenta and no
# rain (a window's anti-aliased text may hold a few greenish pixels). Sway's IPC does not list layer surfaces, so the screen itself says whether one is left.
NoSaverSurface() {
    local output
    for output in "$@"; do
        Shot "$work/after-$output.png" "$output" || return 1
        [ "$(Magenta "$work/after-$output.png")" -gt 1000 ] && [ "$(GreenPixels "$work/after-$output.png")" -lt 100 ] || return 1
    done
}

# ShowsRain OUTPUT...: a screenshot of each shows rain and no pixel of its bar. RAIN_LEAST, when set,
# is the fewest green pixels that count as rain (default 1000).
ShowsRain() {
    local output
    for output in "$@"; do
        Shot "$work/rain-$output.png" "$output" || return 1
        [ "$(GreenPixels "$work/rain-$output.png")" -gt "${RAIN_LEAST:-1000}" ] &&
            [ "$(Magenta "$work/rain-$output.png")" = 0 ] || return 1
    done
}

# ShotHoldsMessage OUTPUT SCALE TEXT [DRAWN_WIDTH DRAWN_HEIGHT]: a screenshot of the output (into
# $work/message-OUTPUT.png) holds it so.
ShotHoldsMessage() {
    Shot "$work/message-$1.png" "$1" && MessageLines "$work/message-$1.png" "${@:2}"
}

# CheckMessage WHAT OUTPUT SCALE [DRAWN_WIDTH DRAWN_HEIGHT]: the output comes to show the saver's
# no-images message in the lines worked out for it, drawn at that scale (and at that size, where
# sway resamples the picture to the output).
CheckMessage() {
    local text
    text=$(MessageText)
    Poll 10 ShotHoldsMessage "$2" "$3" "$text" "${@:4}"
    Check "$1: the message in the lines worked out for it at scale $3 ($(cat "$work/lines.out"))" \
        MessageLines "$work/message-$2.png" "$3" "$text" "${@:4}"
}

# StartProxiedSaver [VARIABLE=VALUE...]: the saver from a fresh folder of samples behind a proxy of
# its own in front of the compositor ($proxy, see wayland_proxy.cpp); PROXY_PIPE takes its commands
# and PROXY_OUT holds its answers; PROXY_PID is the proxy's process. The script holds the pipe open
# itself, so that a command to a proxy that has ended (with its saver) never blocks.
proxies=0
StartProxiedSaver() {
    proxies=$((proxies + 1))
    PROXY_PIPE=$work/proxy-$proxies
    PROXY_OUT=$work/proxy-$proxies.out
    mkfifo "$PROXY_PIPE"
    chown "$owner" "$PROXY_PIPE"
    [ -n "${PROXY_HELD:-}" ] && exec {PROXY_HELD}>&-
    exec {PROXY_HELD}<>"$PROXY_PIPE"
    StartAsUser "$proxy" "proxy-$proxies" "$PROXY_PIPE" >"$PROXY_OUT" 2>&1
    PROXY_PID=$PID
    CLEANUP+=("kill $PID 2>/dev/null; wait $PID 2>/dev/null")
    Poll 5 grep -q ready "$PROXY_OUT" || { cat "$PROXY_OUT" >&2; return 1; }
    StartSaver samples WAYLAND_DISPLAY="proxy-$proxies" "$@"
}

# ProxyAsk COMMAND [ANSWER]: gives the proxy the command and sets ANSWER to the first line that
# begins with ANSWER ("done COMMAND" unless told) among those the proxy writes from then on.
ProxyAsk() {
    PROXY_LINES=$(wc -l <"$PROXY_OUT")
    PROXY_WANTED=${2:-done $1}
    echo "$1" >"$PROXY_PIPE"
    Poll 5 eval '[ -n "$(ProxyAnswer)" ]' || return 1
    ANSWER=$(ProxyAnswer)
}
ProxyAnswer() {
    tail -n +$((PROXY_LINES + 1)) "$PROXY_OUT" | awk -v wanted="$PROXY_WANTED" 'index($0, wanted) == 1 { print; exit }'
}

# Shown WHICH: the commits that showed a buffer on the surface on output WHICH (or on all, "*");
# Early WHICH: how many of them came while the frame callback of the one before was awaited;
# Surfaces WHICH: how many surfaces the saver has there now.
Frames() { ProxyAsk "frames $1" "frames $1 " && read -r _ _ SHOWN EARLY SURFACES <<<"$ANSWER"; }
Shown() { Frames "$1" && echo "$SHOWN"; }
Early() { Frames "$1" && echo "$EARLY"; }
Surfaces() { Frames "$1" && echo "$SURFACES"; }
