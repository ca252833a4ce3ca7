# Helpers that run the real xscreensaver daemon on $DISPLAY with the saver as its one hack. The
# daemon refuses to run as root, so it runs as an unprivileged user (nobody unless XSS_USER says
# otherwise) with a HOME of its own. Needs lib.sh (CLEANUP, Screenshot, GreenPixels, WaitExit) first.
# Usage: . xscreensaver.sh; XscreensaverFolder BUILD WHAT; StartXscreensaver "$dir/sorvane"; XscreensaverCommand -activate
# or, with a home that keeps its settings between daemons: XscreensaverHome;
# XscreensaverSettings "sorvane -root"; StartXscreensaver; ...; StopXscreensaver; StartXscreensaver

XSS_USER=${XSS_USER:-nobody}

# SaverUser: sets AS_USER to the words that run a command as that user (as ourselves when we are
# not root) with HOME=$XSS_HOME. With XSS_CLEAN_ENV=1 the command gets nothing else of our
# environment but DISPLAY and the system PATH, as in a session of the user's own. setpriv and env
# exec the command, so one started in the background behind them is the $! itself.
SaverUser() {
    AS_USER=()
    if [ "$(id -u)" = 0 ]; then
        AS_USER=(setpriv --reuid="$XSS_USER" --regid="$(id -g "$XSS_USER")" --clear-groups)
    fi
    if [ -n "${XSS_CLEAN_ENV:-}" ]; then
        AS_USER+=(env -i HOME="$XSS_HOME" DISPLAY="$DISPLAY" PATH=/usr/local/bin:/usr/bin:/bin)
    else
        AS_USER+=(env HOME="$XSS_HOME")
    fi
}

# AsSaverUser COMMAND...: runs the command as that user, in the user's home.
AsSaverUser() { SaverUser && (cd "$XSS_HOME" && "${AS_USER[@]}" "$@"); }

# XscreensaverFolder BUILD_DIR WHAT: like SaverFolder, but readable by the daemon's user.
XscreensaverFolder() {
    local dir
    dir=$(SaverFolder "$1" "$2")
    chmod -R a+rX "$dir"
    echo "$dir"
}

# XscreensaverHome: a fresh home owned by that user, for the daemons started from now on. Sets
# XSS_HOME and XSS_LOG (the daemon's log, which also holds what its hacks write to stderr).
XscreensaverHome() {
    XSS_HOME=$(mktemp -d)
    CLEANUP+=("rm -rf '$XSS_HOME'")
    XSS_LOG=$XSS_HOME/log
    if [ "$(id -u)" = 0 ]; then chown -R "$XSS_USER:$(id -g "$XSS_USER")" "$XSS_HOME"; fi
}

# XscreensaverSettings COMMAND_LINE: the user's ~/.xscreensaver, with the command as the only hack,
# selected, without lock, fade or splash.
XscreensaverSettings() {
    cat >"$XSS_HOME/.xscreensaver" <<CONFIG
timeout: 0:30:00
cycle: 0:00:00
lock: False
fade: False
unfade: False
splash: False
dpmsEnabled: False
grabDesktopImages: False
mode: one
selected: 0
programs: "Sorvane" $1 \n
CONFIG
    if [ "$(id -u)" = 0 ]; then chown "$XSS_USER:$(id -g "$XSS_USER")" "$XSS_HOME/.xscreensaver"; fi
}

# StartXscreensaver [COMMAND_LINE]: starts the daemon and waits until it answers. With a command
# line, in a fresh home whose settings run that command (XscreensaverHome, XscreensaverSettings);
# without, in $XSS_HOME with the settings found there. Sets XSS_PID (the daemon itself) and starts
# XSS_LOG afresh.
StartXscreensaver() {
    if [ $# -gt 0 ]; then
        XscreensaverHome
        XscreensaverSettings "$1"
    fi
    rm -f "$XSS_LOG"
    SaverUser
    (cd "$XSS_HOME" && exec "${AS_USER[@]}" xscreensaver -no-splash -verbose -log "$XSS_LOG" >/dev/null 2>&1) &
    XSS_PID=$!
    CLEANUP+=("kill $XSS_PID 2>/dev/null; wait $XSS_PID 2>/dev/null")
    for _ in $(seq 100); do
        XscreensaverCommand -time >/dev/null 2>&1 && return 0
        kill -0 "$XSS_PID" 2>/dev/null || break
        sleep 0.1
    done
    echo "cannot start xscreensaver" >&2
    [ -f "$XSS_LOG" ] && tail -n 20 "$XSS_LOG" >&2
    return 1
}

# StopXscreensaver: ends the daemon started last and waits until it has gone.
StopXscreensaver() {
    local CODE
    kill "$XSS_PID" 2>/dev/null
    WaitExit "$XSS_PID" 5
    if [ "$CODE" = running ]; then
        kill -KILL "$XSS_PID" 2>/dev/null
        wait "$XSS_PID" 2>/dev/null
    fi
    return 0
}

# UserSettings TEXT: the saver's settings file in the user's home, ~/.config/sorvane/sorvane.conf,
# holding TEXT, as sorvane-tool config or a person would write it.
UserSettings() {
    mkdir -p "$XSS_HOME/.config/sorvane"
    printf '%s\n' "$1" >"$XSS_HOME/.config/sorvane/sorvane.conf"
    if [ "$(id -u)" = 0 ]; then chown -R "$XSS_USER:$(id -g "$XSS_USER")" "$XSS_HOME/.config"; fi
}

# UserPhotos NAME: a folder NAME in the user's home with two photos (PNG and JPEG) and no depth
# image, so that only pictures of any kind rain from it.
UserPhotos() {
    mkdir -p "$XSS_HOME/$1"
    convert -size 320x240 radial-gradient:white-black "$XSS_HOME/$1/glow.png"
    convert -size 300x300 gradient:white-black "$XSS_HOME/$1/ramp.jpg"
    if [ "$(id -u)" = 0 ]; then chown -R "$XSS_USER:$(id -g "$XSS_USER")" "$XSS_HOME/$1"; fi
}

# XscreensaverCommand ARGUMENTS...: xscreensaver-command as the daemon's user, to the daemon.
XscreensaverCommand() { AsSaverUser xscreensaver-command "$@"; }

# WaitRain FILE SECONDS: takes screenshots into FILE until the screen shows rain, more than 1000
# green pixels; sets GREEN to the count of the last shot. False on timeout.
WaitRain() {
    WaitCountAbove 1000 "$2" ShotGreenPixels "$1"
    local found=$?
    GREEN=$COUNT
    return $found
}

# WaitProcess PATTERN SECONDS: true once a process whose command line holds the pattern runs.
WaitProcess() {
    for _ in $(seq $(($2 * 10))); do
        pgrep -f "$1" >/dev/null && return 0
        sleep 0.1
    done
    return 1
}

# WaitNoProcess PATTERN SECONDS: true once no such process is left; sets MS to the time it took.
WaitNoProcess() {
    local start
    start=$(date +%s%N)
    for _ in $(seq $(($2 * 100))); do
        if ! pgrep -f "$1" >/dev/null; then
            MS=$((($(date +%s%N) - start) / 1000000))
            return 0
        fi
        sleep 0.01
    done
    MS=none
    return 1
}
