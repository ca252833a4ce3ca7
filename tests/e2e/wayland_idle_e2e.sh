#!/usr/bin/env bash
# End-to-end check of the README's swayidle line: sway (two outputs with bars) runs it from its
# config as a user would; SIGUSR1 makes swayidle idle at once, which starts the saver (rain on both
# outputs); the virtual pointer's motion is input, on which swayidle resumes and ends that saver,
# surfaces and all.
# Usage: wayland_idle_e2e.sh BUILD_DIR VIRTUAL_POINTER
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
build=$1
virtual_pointer=$2
. "$here/wayland_lib.sh"

command -v swayidle >/dev/null || { echo "SKIP: swayidle is not installed"; exit 77; }
idle_line=$(grep -m 1 '^exec swayidle ' "$here/../../README.md")
Check "the README has a swayidle line for sway's config" [ -n "$idle_line" ]

# The saver as installed: on the PATH, by name.
saver_folder=$(SaverFolder "$build" samples)
CLEANUP+=("rm -rf '$saver_folder'")
chmod -R a+rX "$saver_folder"
PATH="$saver_folder:$PATH"

StartSway "output HEADLESS-1 resolution 1280x720 position 0 0
$BarConfig
$idle_line" || exit 1
AddOutput HEADLESS-2 resolution 1280x720 position 1280 0 || exit 1
PlugPointer || exit 1

# Sway's exec leaves swayidle to init; it is the swayidle of this session's runtime folder.
Check "sway started swayidle from its config" Poll 10 SessionPid swayidle || exit 1
IDLE_PID=$SESSION_PID
CLEANUP+=("kill $IDLE_PID 2>/dev/null")

Check "no saver before the session is idle" [ ! -e "$runtime/sorvane.pid" ]
kill -USR1 "$IDLE_PID"
Check "idle: swayidle starts the saver" Poll 10 test -s "$runtime/sorvane.pid"
saver=$(cat "$runtime/sorvane.pid")
CLEANUP+=("kill $saver 2>/dev/null")
Check "idle: rain on both outputs, over their bars" Poll 20 ShowsRain HEADLESS-1 HEADLESS-2
EndsOnInput input "$saver"
Check "input: no surface of the saver is left" Poll 10 NoSaverSurface HEADLESS-1 HEADLESS-2

# Idle once more: a second round starts a new saver, and ends it again.
kill -USR1 "$IDLE_PID"
Check "idle again: a new saver" Poll 10 eval '[ -s "$runtime/sorvane.pid" ] && [ "$(cat "$runtime/sorvane.pid")" != "$saver" ]'
saver=$(cat "$runtime/sorvane.pid")
CLEANUP+=("kill $saver 2>/dev/null")
Poll 20 ShowsRain HEADLESS-1 HEADLESS-2
EndsOnInput "input again" "$saver"

[ -n "${WAYLAND_E2E_KEEP:-}" ] && cp "$work"/*.png "$WAYLAND_E2E_KEEP"/
Summary
