#!/usr/bin/env bash
# The saver as the saver module of the real xsecurelock, run as an unprivileged user: on one
# monitor (Xvfb) and on two (Xorg with the dummy driver). xsecurelock starts one saver per
# monitor with -root and the monitor's window in XSCREENSAVER_WINDOW, written in decimal; each
# saver must rain in its own window, and once xsecurelock has SIGTERM no saver
# process, no saver window and no rain may be left. The user's settings file is read by the
# savers it starts with no option.
# Usage: xsecurelock_e2e.sh BUILD_DIR
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
. "$here/xscreensaver.sh"
build=$1
work=$(mktemp -d)
CLEANUP+=("rm -rf '$work'")

if ! command -v xsecurelock >/dev/null; then
    echo "SKIP: xsecurelock is not installed (scripts/setup test installs it)"
    exit 77
fi
if [ "$(id -u)" = 0 ] && ! id "$XSS_USER" >/dev/null 2>&1; then
    echo "SKIP: running as root and there is no user $XSS_USER to run xsecurelock as"
    exit 77
fi

# The locker gets only a session's environment, and its default settings.
XSS_CLEAN_ENV=1
XscreensaverHome
dir=$(XscreensaverFolder "$build" samples)

# Savers: the saver processes xsecurelock runs, one per line.
Savers() { pgrep -f "^$dir/sorvane" || true; }

# NoWindowLeft "ID ..."...: true when none of the windows exists any more.
NoWindowLeft() {
    local window
    for window in "$@"; do
        [ "${window%% *}" != none ] && xwininfo -id "${window%% *}" >/dev/null 2>&1 && return 1
    done
    return 0
}

# LockedWithSaver WHAT MONITOR...: locks the display with the saver and checks it against the
# monitors (WxH+X+Y each), then ends xsecurelock with SIGTERM and checks that nothing is left.
LockedWithSaver() {
    local what=$1 locker pid window arguments geometry count windows=() green_areas=()
    local log=$work/${what// /-}.log shot=$work/${what// /-}
    shift
    SaverUser
    "${AS_USER[@]}" XSECURELOCK_SAVER="$dir/sorvane" xsecurelock >"$log" 2>&1 &
    locker=$!
    CLEANUP+=("kill $locker 2>/dev/null")

    count=0
    for _ in $(seq 100); do
        count=$(Savers | wc -l)
        [ "$count" -ge $# ] && break
        sleep 0.1
    done
    Check "$what: xsecurelock starts one saver per monitor ($count for $#)" [ "$count" = $# ]

    # Each saver: -root, a decimal window id, and that window exactly over one monitor.
    for pid in $(Savers); do
        window=$(tr '\0' '\n' <"/proc/$pid/environ" 2>/dev/null | sed -n 's/^XSCREENSAVER_WINDOW=//p')
        arguments=$(tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null)
        Check "$what: saver $pid is started with -root ($arguments)" eval '[[ " $arguments" == *" -root "* ]]'
        Check "$what: saver $pid is given its window in decimal ($window)" eval '[[ $window =~ ^[0-9]+$ ]]'
        # xwininfo with no id waits for a click on a window.
        geometry=none
        [ -n "$window" ] && geometry=$(xwininfo -id "$window" 2>/dev/null |
            awk '/Width:/ {w=$2} /Height:/ {h=$2} /Absolute upper-left X:/ {x=$4} /Absolute upper-left Y:/ {y=$4} END {print w "x" h "+" x "+" y}')
        windows+=("${window:-none} $geometry")
    done
    local monitor found
    for monitor in "$@"; do
        found=$(printf '%s\n' "${windows[@]}" | awk -v m="$monitor" '$2 == m {print $1}' | sort -u | wc -l)
        Check "$what: one saver's window covers the monitor $monitor (windows: ${windows[*]})" [ "$found" = 1 ]
        green_areas+=("$monitor")
    done
    WaitGreen "$shot.png" 20 "${green_areas[@]}"
    Check "$what: rain on every monitor (green pixels:$GREEN)" [ $? = 0 ]

    kill -TERM "$locker"
    WaitNoProcess "^$dir/sorvane" 10
    Check "$what: no saver process after SIGTERM (gone after $MS ms)" [ "$MS" != none ]
    Check "$what: no window of the saver left ($(SaverWindows))" WaitNoSaverWindow 1
    Check "$what: none of the savers' windows left" NoWindowLeft "${windows[@]}"
    Screenshot "$shot-after.png"
    green=$(GreenPixels "$shot-after.png")
    Check "$what: no rain left on the screen ($green green pixels)" [ "$green" -lt 100 ]
    WaitExit "$locker" 3
    Check "$what: xsecurelock has ended (exit code $CODE)" [ "$CODE" != running ]
    [ "$CODE" = running ] && kill -KILL "$locker"
    Check "$what: no sanitizer report from the savers" eval '[ -f "$log" ] && ! grep -qE "ERROR: (Address|Leak)Sanitizer|runtime error:" "$log"'
}

StartXvfb 1280x720 || exit 1
LockedWithSaver "one monitor" 1280x720+0+0
# The user's settings file, and no option: the photos it names rain, where the saver's own folder
# holds no image.
samples=$dir
dir=$(XscreensaverFolder "$build" empty)
UserPhotos photos
UserSettings "images = ~/photos
pictures = on"
LockedWithSaver "settings file" 1280x720+0+0
dir=$samples
rm "$XSS_HOME/.config/sorvane/sorvane.conf"
kill "$XVFB_PID" 2>/dev/null
wait "$XVFB_PID" 2>/dev/null

if CanStartTwoMonitors; then
    StartTwoMonitors || exit 1
    LockedWithSaver "two monitors" 800x600+0+0 800x600+800+0
else
    echo "two monitors: not run (they need Xorg with the dummy driver, run as root)"
fi

[ -n "${SORVANE_SHOTS:-}" ] && cp "$work"/*.png "$SORVANE_SHOTS"/
Summary
