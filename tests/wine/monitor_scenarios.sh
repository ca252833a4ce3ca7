# The saver on two monitors, sourced by run_wine_tests.sh (which gives work, checks, saver, the
# helpers and the tally): Xorg with its dummy driver as two 800 x 600 monitors side by side, which
# Wine shows as two (Xvfb shows it one). Without a window manager and under openbox: each monitor
# shows the whole sphere, its own rain laid out to it (the same rain on both, as they are of one
# size), and with -span one rain across both, the sphere cut down the bezel; a monitor removed with
# xrandr while the saver runs leaves nothing where it was, and the rain goes on on the other; put
# back, it rains there again. A monitor left of the primary has negative coordinates, and is covered
# too. Screenshots: /tmp/wine-monitors-*.png.

# MonitorsReported LIST [--span]: true once win32_checks lists the monitors as LIST (Wine brings its
# record of the screens up to date as a session starts), looked at up to three times, and puts a
# window over each with their rains (one over all with --span).
MonitorsReported() {
    local tries output
    for tries in 1 2 3; do
        timeout 60 wineserver -w
        output=$(timeout 60 wine "$checks" --monitors "$@" 2>&1 | tr -d '\r')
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

# LitBox MASK AREA: the box of the white pixels of a black and white picture inside the area, as
# "LEFT TOP RIGHT BOTTOM" in the area's own pixels (right and bottom the last lit ones); "" when
# there are none.
LitBox() {
    local box
    box=$(convert "$1" -crop "$2" +repage -bordercolor black -border 1 -format '%@' info:)
    # The border keeps a fully lit edge from being taken for the background; it moves the box by 1.
    awk -v box="$box" 'BEGIN { if (split(box, p, /[x+]/) == 4 && p[1] > 0 && p[2] > 0)
        print p[3] - 1, p[4] - 1, p[3] + p[1] - 2, p[4] + p[2] - 2 }'
}

# SphereVerdict EACH|SPAN UNION: sets VERDICT, what is wrong with the union of the lit pixels on the
# two monitors (empty when it is what the layout gives), and BOXES, what it shows. Each monitor its own rain: the whole sphere on each, centred on
# that monitor and clear of its edges, and the same rain on both (monitors of one size), so that
# what the two show differs in few of the lit pixels. One rain across both: the sphere's middle on
# the bezel, its halves reaching the monitors' inner edges and not their outer ones.
SphereVerdict() {
    local mode=$1 union=$2 left right differ lit
    left=$(LitBox "$union" 800x600+0+0)
    right=$(LitBox "$union" 800x600+800+0)
    BOXES="left ${left:-none}, right ${right:-none}"
    [[ -n $left && -n $right ]] || { VERDICT="nothing lit on a monitor; "; return; }
    if [[ $mode == each ]]; then
        differ=$(convert "$union" -crop 800x600+0+0 +repage \( "$union" -crop 800x600+800+0 +repage \) \
            -compose Difference -composite -format '%[fx:round(mean * w * h)]' info:)
        lit=$(convert "$union" -crop 800x600+0+0 +repage -format '%[fx:round(mean * w * h)]' info:)
        BOXES+="; $differ of $lit lit pixels differ"
        VERDICT=$(awk -v l="$left" -v r="$right" -v d="$differ" -v n="$lit" 'BEGIN {
            split(l, a, " "); split(r, b, " "); out = ""
            for (m = 1; m <= 2; ++m) {
                if (m == 1) { x0 = a[1]; y0 = a[2]; x1 = a[3]; y1 = a[4]; name = "left" }
                else { x0 = b[1]; y0 = b[2]; x1 = b[3]; y1 = b[4]; name = "right" }
                centre = (x0 + x1) / 2
                if (centre < 360 || centre > 440) out = out name " not centred (" centre "); "
                if (x0 < 8 || x1 > 791) out = out name " cut at a side; "
                if (y0 > 60) out = out name " without the top of the sphere; "
                if (y1 > 591) out = out name " cut at the bottom; "
            }
            if (n == 0 || d > 0.2 * n) out = out "not the same rain on both; "
            print out }')
    else
        VERDICT=$(awk -v l="$left" -v r="$right" 'BEGIN {
            split(l, a, " "); split(r, b, " "); out = ""
            if (a[3] < 790) out = out "the left half stops short of the bezel; "
            if (b[1] > 9) out = out "the right half stops short of the bezel; "
            if (a[1] < 100 || b[3] > 699) out = out "the sphere reaches an outer edge; "
            centre = (a[1] + 800 + b[3]) / 2
            if (centre < 760 || centre > 840) out = out "not centred on the bezel (" centre "); "
            print out }')
    fi
}

# SphereRains WHAT EACH|SPAN [WORD...]: the sphere alone, full screen on both monitors (with the
# words added to "/s"). Screenshots are taken, their lit pixels (green at a quarter of full
# brightness or more) gathered into one picture, a shot taken during a colour flash left out, until
# the picture shows what the layout gives (SphereVerdict) or 60 s have gone; a click then ends the
# saver. The last shot: /tmp/wine-monitors-WHAT.png; the lit pixels: /tmp/wine-monitors-WHAT-lit.png.
SphereRains() {
    local what=$1 mode=$2 name pid shots=0 fraction union mask shot until clicked
    shift 2
    name=$(tr -cs 'a-z0-9' '-' <<<"$what" | sed 's/-$//')
    union=$work/sphere-$name-union.png mask=$work/sphere-$name-mask.png shot=$work/sphere-$name.png
    StartInBackground "$work/sphere-$name.log" wine "$sphere_saver" /s "$@"
    pid=$PID
    WaitCountAbove 100 30 ShotWineGreen "$shot"
    convert "$shot" -channel G -separate +channel -threshold 100% "$union"
    until=$((SECONDS + 60)) VERDICT=unknown BOXES=none
    while ((shots < 8 || (SECONDS < until && ${#VERDICT} > 0))); do
        Screenshot "$shot"
        ((++shots))
        convert "$shot" -channel G -separate +channel -threshold 25% "$mask"
        fraction=$(convert "$mask" -format '%[fx:mean]' info:)
        awk -v f="$fraction" 'BEGIN { exit !(f < 0.33) }' || continue
        convert "$union" "$mask" -compose Lighten -composite "$union"
        SphereVerdict "$mode" "$union"
    done
    cp "$shot" "/tmp/wine-monitors-$name.png" 2>/dev/null
    cp "$union" "/tmp/wine-monitors-$name-lit.png" 2>/dev/null
    xdotool mousemove 400 300 click 1
    clicked=$(Now)
    WaitExit "$pid" 10
    local took left=""
    took=$(Since "$clicked")
    WaitNoSaverWindow 2 || left="; windows left: $(SaverWindows | tr -s ' ' | tr '\n' ';')"
    if [[ -z $VERDICT && $CODE == 0 && -z $left ]]; then
        Pass "monitors, $what: $BOXES after $shots shots; a click ended it after $took s, exit code 0, no window left"
    else
        Fail "monitors, $what: ${VERDICT}lit boxes $BOXES after $shots shots; exit code $CODE$left"
        [[ $CODE == running ]] && kill "$pid" 2>/dev/null
    fi
}

# TwoMonitorsRain WHAT: the saver (samples) full screen rains on both monitors; DUMMY1 removed,
# nothing of it is left past the first monitor within a second and the rain goes on there; DUMMY1
# put back, a window of the saver covers it again within 4 s and a rain of its own comes on it; a
# click ends it with exit code 0.
# The saver looks at the monitors twice a second (Wine sends no WM_DISPLAYCHANGE for them). Wine
# without a window manager holds a window that is destroyed for 2 s, waiting for a manager to let
# go of it; the saver shrinks it to nothing first, which Wine does at once, but its thread still
# waits the 2 s, so the window that covers the monitor put back may take that long to come.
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
        if awk -v s="$removed_in" 'BEGIN { exit !(s > 1) }'; then
            Fail "monitors, $what: the second monitor removed, the saver's windows reached past the first for $removed_in s, more than a second"
        elif RainsOnAreas 10 800x600+0+0; then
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
    sphere_saver=$(SaverCopy sphere)
    if MonitorsReported '800x600+0+0*,800x600+800+0'; then
        Pass "monitors: Wine lists the two monitors, and the saver puts a window and a rain over each ($(grep -E '^(monitors|rain windows|rains):' <<<"$MONITORS_SAID" | tr '\n' ';'))"
        if MonitorsReported '800x600+0+0*,800x600+800+0' --span; then
            Pass "monitors, -span: a window over each monitor and one rain over both ($(grep -E '^(rain windows|rains):' <<<"$MONITORS_SAID" | tr '\n' ';'))"
        else
            Fail "monitors, -span: $MONITORS_SAID"
        fi
        SphereRains "per monitor, no window manager" each
        SphereRains "spanned, no window manager" span -span
        # Span monitors as Form2 saves it, read at /s.
        wine reg add 'HKCU\Software\Sorvane' /v SpanMonitors /t REG_DWORD /d 1 /f >/dev/null 2>&1
        SphereRains "spanned by the saved setting" span
        wine reg delete 'HKCU\Software\Sorvane' /v SpanMonitors /f >/dev/null 2>&1
        TwoMonitorsRain "no window manager"
        if StartOpenbox; then
            SphereRains "per monitor, openbox" each
            SphereRains "spanned, openbox" span -span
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
