# Helpers that run the real xscreensaver daemon on $DISPLAY with the saver as its one hack. The
# daemon refuses to run as root, so it runs as an unprivileged user (nobody unless XSS_USER says
# otherwise) with a HOME of its own. Needs lib.sh (CLEANUP) first.
# Usage: . xscreensaver.sh; XscreensaverFolder BUILD WHAT; StartXscreensaver "$dir/sorvane"; XscreensaverCommand -activate

XSS_USER=${XSS_USER:-nobody}

# AsSaverUser COMMAND...: runs the command as that user (or as ourselves when we are not root).
AsSaverUser() {
    if [ "$(id -u)" = 0 ]; then
        setpriv --reuid="$XSS_USER" --regid="$(id -g "$XSS_USER")" --clear-groups "$@"
    else
        "$@"
    fi
}

# XscreensaverFolder BUILD_DIR WHAT: like SaverFolder, but readable by the daemon's user.
XscreensaverFolder() {
    local dir
    dir=$(SaverFolder "$1" "$2")
    chmod -R a+rX "$dir"
    echo "$dir"
}

# StartXscreensaver COMMAND_LINE: starts the daemon with the command as its only hack, selected,
# without lock, fade or splash, and waits until it answers. Sets XSS_HOME, XSS_PID and XSS_LOG
# (the daemon's log, which also holds what its hacks write to stderr).
StartXscreensaver() {
    local command=$1
    XSS_HOME=$(mktemp -d)
    CLEANUP+=("rm -rf '$XSS_HOME'")
    XSS_LOG=$XSS_HOME/log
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
programs: "Sorvane" $command \n
CONFIG
    [ "$(id -u)" = 0 ] && chown -R "$XSS_USER" "$XSS_HOME"
    (cd "$XSS_HOME" && HOME=$XSS_HOME AsSaverUser xscreensaver -no-splash -verbose -log "$XSS_LOG" \
        >/dev/null 2>&1) &
    XSS_PID=$!
    CLEANUP+=("XscreensaverCommand -exit >/dev/null 2>&1; kill $XSS_PID 2>/dev/null; wait $XSS_PID 2>/dev/null")
    for _ in $(seq 100); do
        XscreensaverCommand -time >/dev/null 2>&1 && return 0
        kill -0 "$XSS_PID" 2>/dev/null || break
        sleep 0.1
    done
    echo "cannot start xscreensaver" >&2
    [ -f "$XSS_LOG" ] && tail -n 20 "$XSS_LOG" >&2
    return 1
}

# XscreensaverCommand ARGUMENTS...: xscreensaver-command as the daemon's user, to the daemon.
XscreensaverCommand() { (cd "$XSS_HOME" && HOME=$XSS_HOME AsSaverUser xscreensaver-command "$@"); }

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
