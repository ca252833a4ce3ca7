#!/usr/bin/env bash
# The saver hosted by the real xscreensaver daemon on a virtual display: activating it shows the
# rain; deactivating it (the daemon destroys the window it handed over) ends the saver within a
# second, with no X error in the daemon's log; with an empty image folder the message is drawn
# in the daemon's window, and nothing of the saver is left after deactivating. The user's
# settings file is read with no option given: its folder of photos rains where the saver's own
# folder is empty, and a folder it names that is not there is named in the message.
# Usage: xscreensaver_e2e.sh BUILD_DIR
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
. "$here/xscreensaver.sh"
build=$1
work=$(mktemp -d)
CLEANUP+=("rm -rf '$work'")

if [ "$(id -u)" = 0 ] && ! id "$XSS_USER" >/dev/null 2>&1; then
    echo "SKIP: running as root and there is no user $XSS_USER to run xscreensaver as"
    exit 0
fi

StartXvfb 1280x720 || exit 1

# RunHosted WHAT: activates the daemon with the saver of the folder and checks the saver starts.
RunHosted() {
    local dir=$1
    : >"$XSS_LOG"
    XscreensaverCommand -activate >/dev/null
    Check "$2: the daemon starts the saver" WaitProcess "$dir/sorvane" 10
}

# Deactivates and checks that the saver is gone (waited for up to 10 s, a limit that only tells a
# hang; the time it took is printed) and logged no X error.
EndsOnDeactivate() {
    local dir=$1 what=$2
    XscreensaverCommand -deactivate >/dev/null
    WaitNoProcess "$dir/sorvane" 10
    Check "$what: -deactivate ends the saver (after $MS ms)" [ "$MS" != none ]
    Check "$what: no X error in the daemon's log ($(grep -A3 "X Error" "$XSS_LOG" | head -n 4))" \
        eval '! grep -q "X Error" "$XSS_LOG"'
    Check "$what: no window of the saver left ($(SaverWindows))" WaitNoSaverWindow 1
    Check "$what: no sanitizer report in the daemon's log" \
        eval '! grep -qE "ERROR: (Address|Leak)Sanitizer|runtime error:" "$XSS_LOG"'
}

dir=$(XscreensaverFolder "$build" samples)
StartXscreensaver "$dir/sorvane -root" || exit 1
RunHosted "$dir" "rain"
Check "rain: the screen shows green rain" WaitRain "$work/rain.png" 10
EndsOnDeactivate "$dir" "rain"
StopXscreensaver

# An empty image folder: the message readable in the daemon's window, and no window of its own.
dir=$(XscreensaverFolder "$build" empty)
StartXscreensaver "$dir/sorvane -root" || exit 1
RunHosted "$dir" "no images"
WaitCountAbove 1000 10 ShotPixelsWhere "$work/message.png" 1280x720+0+0 'r > 0.5 && g > 0.5 && b > 0.5'
text=$COUNT
Check "no images: the message is drawn on the screen ($text light pixels)" [ "$text" -gt 1000 ]
Check "no images: no window of its own" eval '! xwininfo -root -tree | grep -qF "\"Sorvane\""'
Check "no images: the message in the daemon's log" grep -qF "No images found, please create folder $dir/SorvaneBMP" "$XSS_LOG"
EndsOnDeactivate "$dir" "no images"

# The settings file of the user's own, the daemon's command line without options, and a session's
# environment alone (no XDG_CONFIG_HOME: the file is in ~/.config).
XSS_CLEAN_ENV=1
StopXscreensaver
XscreensaverHome
XscreensaverSettings "$dir/sorvane -root"
UserPhotos photos
UserSettings "# mine
images = photos
pictures = yes"
StartXscreensaver || exit 1
RunHosted "$dir" "settings file"
Check "settings file: its photos rain where the saver's folder has no image" WaitRain "$work/settings.png" 10
Check "settings file: the daemon passed no option of the file ($(pgrep -af "^$dir/sorvane" | head -n 1))" \
    eval '! pgrep -af "^$dir/sorvane" | grep -q -- "-images\|-pictures"'
EndsOnDeactivate "$dir" "settings file"
StopXscreensaver

UserSettings "images = ~/not-there"
StartXscreensaver || exit 1
RunHosted "$dir" "settings file, a missing folder"
WaitCountAbove 1000 10 ShotPixelsWhere "$work/settings-message.png" 1280x720+0+0 'r > 0.5 && g > 0.5 && b > 0.5'
Check "settings file, a missing folder: the message is drawn ($COUNT light pixels)" [ "$COUNT" -gt 1000 ]
Check "settings file, a missing folder: the message names it, from the home folder" \
    Poll 5 grep -qF "No images found, please create folder $XSS_HOME/not-there and place" "$XSS_LOG"
EndsOnDeactivate "$dir" "settings file, a missing folder"
StopXscreensaver

Summary
