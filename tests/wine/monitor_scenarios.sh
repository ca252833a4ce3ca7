# The saver on two monitors, sourced by run_wine_tests.sh (which gives work, checks, saver, the
# helpers and the tally): Xorg with its dummy driver as two 800 x 600 monitors side by side, which
# Wine shows as two (Xvfb shows it one). Without a window manager and under openbox, the full-screen
# saver rains on both; a monitor removed with xrandr while it runs leaves nothing where it was, and
# the rain goes on on the other; put back, it rains there again. A monitor left of the primary has
# negative coordinates, and is covered too. Screenshots: /tmp/wine-monitors-*.png.

# MonitorsReported LIST: true once win32_checks lists the monitors as LIST (Wine brings its record
# of the screens up to date as a session starts), looked at up to three times.
MonitorsReported() {
    local tries output
    for tries in 1 2 3; do
        timeout 60 wineserver -w
        output=$(timeout 60 wine "$checks" --monitors "$1" 2>&1 | tr -d '\r')
        grep -q FAIL <<<"$output" || { MONITORS_SAID=$output; return 0; }
        MONITORS_SAID=$(tr '\n' ';' <<<"$output")
    done
    return 1
}

# GreenOn AREA...: the green pixels of the last screenshot ($work/monitors.png) in each area.
GreenOn() {
    local area
    GREEN=""
    for area in "$@"; do GREEN+=" $(WineGreen "$work/monitors.png" "$area")"; done
}

# RainsOnAreas SECONDS AREA...: screenshots until each area holds over 300 green pixels.
RainsOnAreas() {
    local seconds=$1 count
    shift
    for _ in $(seq $((seconds * 2))); do
        Screenshot "$work/monitors.png"
        GreenOn "$@"
        local all=1
        for count in $GREEN; do ((count > 300)) || all=0; done
        ((all)) && return 0
        sleep 0.5
    done
    return 1
}

# SaverWindowsWithin WIDTH: true when every shown window of the saver on the X display lies left of
# WIDTH (on the screen: a window manager's frame may hold it).
SaverWindowsWithin() {
    local id info x width
    for id in $(xwininfo -root -tree 2>/dev/null | grep -F '"Form1":' | awk '{print $1}'); do
        info=$(xwininfo -id "$id" 2>/dev/null)
        grep -q "Map State: IsViewable" <<<"$info" || continue
        x=$(awk '/Absolute upper-left X:/ {print $4}' <<<"$info")
        width=$(awk '/Width:/ {print $2}' <<<"$info")
        ((x + width <= $1)) || return 1
    done
    return 0
}

# SaverWindowCovers X: true when a shown window of the saver starts at X on the screen and is
# 800 x 600, the second monitor's size.
SaverWindowCovers() {
    local id info
    for id in $(xwininfo -root -tree 2>/dev/null | grep -F '"Form1":' | awk '{print $1}'); do
        info=$(xwininfo -id "$id" 2>/dev/null)
        grep -q "Map State: IsViewable" <<<"$info" && grep -q "Absolute upper-left X:  $1$" <<<"$info" &&
            grep -q "Width: 800$" <<<"$info" && grep -q "Height: 600$" <<<"$info" && return 0
    done
    return 1
}

# TwoMonitorsRain WHAT: the saver (samples) full screen rains on both monitors; DUMMY1 removed,
# nothing of it is left past the first monitor within 4 s and the rain goes on there; DUMMY1 put
# back, a window of the saver covers it again within 4 s and the rain reaches it (by the next image,
# as the rain takes the screen's width when an image begins); a click ends it with exit code 0.
# The saver looks at the monitors twice a second (Wine sends no WM_DISPLAYCHANGE for them); Wine
# without a window manager then holds a window that is destroyed for 2 s, waiting for a manager to
# let go of it.
TwoMonitorsRain() {
    local what=$1 name left removed_in back=no pid
    name=$(tr ' ' '-' <<<"$what")
    StartInBackground "$work/monitors-$name.log" wine "$monitor_saver" /s
    pid=$PID
    if RainsOnAreas 30 800x600+0+0 800x600+800+0; then
        Pass "monitors, $what: the saver rains on both monitors (green:$GREEN)"
    else
        Fail "monitors, $what: the saver should rain on both monitors: green$GREEN; its windows: $(xwininfo -root -tree | grep '"Form1"' | tr -s ' ' | tr '\n' ';')"
    fi
    cp "$work/monitors.png" "/tmp/wine-monitors-$name.png" 2>/dev/null

    local removed
    removed=$(Now)
    xrandr --output DUMMY1 --off
    if Poll 4 SaverWindowsWithin 800; then
        removed_in=$(Since "$removed")
        if RainsOnAreas 10 800x600+0+0; then
            Pass "monitors, $what: the second monitor removed, nothing of the saver is left where it was after $removed_in s, and it rains on the first (green:$GREEN)"
        else
            Fail "monitors, $what: after the second monitor went, no rain on the first: green$GREEN"
        fi
    else
        Fail "monitors, $what: 4 s after the second monitor went, the saver's windows still reach past it: $(xwininfo -root -tree | grep '"Form1"' | tr -s ' ' | tr '\n' ';')"
    fi
    cp "$work/monitors.png" "/tmp/wine-monitors-$name-removed.png" 2>/dev/null

    local added covered=no covered_in=""
    added=$(Now)
    xrandr --output DUMMY1 --mode 800x600 --right-of DUMMY0
    # The driver reports the output connected again only once the outputs are probed.
    xrandr >/dev/null
    Poll 4 SaverWindowCovers 800 && covered=yes covered_in=$(Since "$added")
    RainsOnAreas 40 800x600+0+0 800x600+800+0 && back=yes
    cp "$work/monitors.png" "/tmp/wine-monitors-$name-back.png" 2>/dev/null
    xdotool mousemove 400 300 click 1
    WaitExit "$pid" 10
    if [[ $covered == yes && $back == yes && $CODE == 0 ]]; then
        Pass "monitors, $what: the second monitor back, a window of the saver covered it after $covered_in s, and it rains on both again (green:$GREEN); a click ended it, exit code 0"
    else
        Fail "monitors, $what: the second monitor back: covered $covered, green$GREEN; exit code $CODE after a click; the X server's monitors: $(xrandr --listmonitors | tr -s ' ' | tr '\n' ';'); the saver's windows: $(xwininfo -root -tree | grep '"Form1"' | tr -s ' ' | tr '\n' ';')"
        [[ $CODE == running ]] && kill "$pid" 2>/dev/null
    fi
}

RunMonitorScenarios() {
    if ! CanStartTwoMonitors; then
        echo "SKIP: monitors: two monitors need Xorg with the dummy driver (xserver-xorg-video-dummy), run as root"
        return
    fi
    local xvfb_display=$DISPLAY
    timeout 60 wineserver -w
    if ! StartTwoMonitors; then
        Fail "monitors: Xorg with the dummy driver did not start"
        export DISPLAY=$xvfb_display
        return
    fi
    monitor_saver=$(SaverCopy samples)
    if MonitorsReported '800x600+0+0*,800x600+800+0'; then
        Pass "monitors: Wine lists the two monitors, and the saver puts a window over each ($(grep -E '^(monitors|rain windows):' <<<"$MONITORS_SAID" | tr '\n' ';'))"
        TwoMonitorsRain "no window manager"
        if StartOpenbox; then
            TwoMonitorsRain "openbox"
        else
            Fail "monitors: openbox did not start"
        fi
    else
        Fail "monitors: Wine does not list the two monitors as expected: $MONITORS_SAID"
    fi

    # The second monitor left of the primary: Wine keeps the primary at 0,0, the other at -800.
    xrandr --output DUMMY1 --mode 800x600 --left-of DUMMY0
    if MonitorsReported '800x600+0+0*,800x600-800+0'; then
        Pass "monitors: a monitor left of the primary is listed at negative coordinates, and covered ($(grep -E '^rain windows:' <<<"$MONITORS_SAID"))"
        StartInBackground "$work/monitors-left.log" wine "$monitor_saver" /s
        local pid=$PID
        if RainsOnAreas 30 800x600+0+0 800x600+800+0; then
            Pass "monitors: with a monitor left of the primary, the saver rains on both (green:$GREEN)"
        else
            Fail "monitors: with a monitor left of the primary: green$GREEN"
        fi
        cp "$work/monitors.png" /tmp/wine-monitors-left-of-primary.png 2>/dev/null
        xdotool mousemove 400 300 click 1
        WaitExit "$pid" 10
        [[ $CODE == running ]] && kill "$pid" 2>/dev/null
    else
        Fail "monitors: with DUMMY1 left of DUMMY0: $MONITORS_SAID"
    fi
    timeout 60 wineserver -w
    export DISPLAY=$xvfb_display
}
