# The settings end to end, sourced by run_wine_tests.sh (which gives work, saver, the preview
# helpers and the tally): Form2 driven with xdotool as a user would, what it leaves in the
# registry, and what /s and /p then rain. The rain is told apart by side: a depth image white on
# its left half in a viewer rains on the right half of the screen (the saver shows BMPs
# mirrored), a picture white on its left rains on the left (pictures are converted to rain
# upright), and the samples rain on both halves.

SettingsKey='HKCU\Software\Sorvane'

# MakeSettingsFixtures: the saver beside its samples in a folder named outside the code page, and
# the folders the scenarios choose: a depth image, a single one raining on the other side, photos
# (PNG and JPEG), a folder that does not exist. Sets SETTINGS_SAVER and the *_DIR / *_PICTURE paths.
# WaitBoxDrawn FILE WIDTH HEIGHT X Y SECONDS: takes screenshots until the dialog at that place
# shows on top, drawn: most of it the dialog's light face, with dark text on it. Sets LIGHT and
# DARK to the pixel counts of the last shot.
LIGHT=0
DARK=0
WaitBoxDrawn() {
    local file=$1 width=$2 height=$3 x=$4 y=$5 seconds=$6
    for _ in $(seq $((seconds * 4))); do
        Screenshot "$file"
        LIGHT=$(PixelsWhere "$file" "${width}x${height}+${x}+${y}" 'r > 0.85 && g > 0.85 && b > 0.85')
        DARK=$(PixelsWhere "$file" "${width}x${height}+${x}+${y}" 'r < 0.3 && g < 0.3 && b < 0.3')
        [ "$LIGHT" -gt $((width * height / 2)) ] && [ "$DARK" -gt 200 ] && return 0
        sleep 0.25
    done
    return 1
}

MakeSettingsFixtures() {
    local top="$work/Sorvane ü"
    mkdir -p "$top/SorvaneBMP" "$work/depth ü 深度" "$work/one" "$work/photos"
    cp "$saver" "$top/"
    cp "$build_dir"/SorvaneBMP/*.bmp "$top/SorvaneBMP/"
    SETTINGS_SAVER=$top/sorvane.scr
    # White on the left half: rains on the right.
    convert -size 128x256 xc:white -size 128x256 xc:black +append -type TrueColor \
        "BMP3:$work/depth ü 深度/left white.bmp"
    # White on the right half: rains on the left.
    convert -size 128x256 xc:black -size 128x256 xc:white +append -type TrueColor "BMP3:$work/one/right white.bmp"
    # Photos lit on their left halves: rain on the left once converted.
    convert -size 400x600 gradient:white-gray60 -size 400x600 xc:black +append "$work/photos/photo.png"
    convert -size 600x400 gradient:gray90-white -size 600x400 xc:black +append -quality 90 "$work/photos/photo.jpg"
    DEPTH_DIR=$(WindowsPath "$work/depth ü 深度")
    SINGLE_PICTURE=$(WindowsPath "$work/one/right white.bmp")
    PHOTOS_DIR=$(WindowsPath "$work/photos")
    MISSING_DIR=$(WindowsPath "$work/missing ü")
}

# Saved: the settings in the registry, one NAME=VALUE a line, sorted (text exactly as saved,
# numbers as 0 or 1); nothing when there are none. reg export writes UTF-16, which keeps every name.
Saved() {
    rm -f "$work/saved.reg"
    wine reg export "$SettingsKey" "$(WindowsPath "$work/saved.reg")" /y >"$work/saved.err" 2>&1 || return 0
    iconv -f UTF-16 -t UTF-8 "$work/saved.reg" | tr -d '\r' |
        sed -n 's/^"\([^"]*\)"=dword:0000000\([01]\)$/\1=\2/p; s/^"\([^"]*\)"="\(.*\)"$/\1=\2/p' |
        sed 's/\\\\/\\/g' | LC_ALL=C sort
}

# SavedAs GREYSCALE SINGLE PATH PICTURE [SPAN]: the lines Saved gives for those settings (Span
# monitors cleared unless SPAN is 1).
SavedAs() {
    printf 'SingleBitmap=%s\nSinglePicture=%s\nSpanMonitors=%s\nStereoPath=%s\nUseGreyscaleBitmap=%s\n' \
        "$2" "$4" "${5:-0}" "$3" "$1"
}

# SaveByHand GREYSCALE SINGLE PATH PICTURE [SPAN]: the settings written into the registry as a .reg
# file (UTF-16, which keeps every name) imported with reg, not through Form2.
SaveByHand() {
    local escaped_path=${3//\\/\\\\} escaped_picture=${4//\\/\\\\}
    printf 'Windows Registry Editor Version 5.00\r\n\r\n[%s]\r\n"UseGreyscaleBitmap"=dword:0000000%s\r\n"SingleBitmap"=dword:0000000%s\r\n"StereoPath"="%s"\r\n"SinglePicture"="%s"\r\n"SpanMonitors"=dword:0000000%s\r\n' \
        'HKEY_CURRENT_USER\Software\Sorvane' "$1" "$2" "$escaped_path" "$escaped_picture" "${5:-0}" |
        iconv -f UTF-8 -t UTF-16 >"$work/by-hand.reg"
    wine reg import "$(WindowsPath "$work/by-hand.reg")" >/dev/null 2>&1
}

# OpenSettings [WORD...]: the saver with /c (and the words); waits for Form2 and gives it the
# keyboard. Sets PID and DIALOG ("ID WIDTH HEIGHT X Y"); false when no dialog came.
OpenSettings() {
    StartInBackground "$work/settings.log" wine "$SETTINGS_SAVER" /c "$@"
    DIALOG=$(WaitWindow "Settings..." 30) || return 1
    xdotool windowfocus --sync "${DIALOG%% *}" 2>/dev/null
}

# Keys KEY...: keystrokes to the focused window. TypeText TEXT: typed as a user types it. A
# character the keyboard has no key for is typed on a key that xdotool maps to it for the moment;
# Wine reads the new map only when it gets to it, so such characters go one at a time, slowly.
Keys() { xdotool key --delay 30 "$@" 2>/dev/null; }
TypeText() {
    local text=$1 plain="" ch
    while [[ -n $text ]]; do
        ch=${text:0:1}
        text=${text:1}
        if [[ $ch == [[:print:]] && $(printf '%s' "$ch" | LC_ALL=C wc -c) == 1 ]]; then
            plain+=$ch
            continue
        fi
        [[ -n $plain ]] && xdotool type --delay 20 "$plain" 2>/dev/null
        plain=""
        xdotool type --delay 150 "$ch" 2>/dev/null
        xdotool sleep 0.15
    done
    [[ -n $plain ]] && xdotool type --delay 20 "$plain" 2>/dev/null
    return 0
}

# ClickAt LEFT TOP WIDTH HEIGHT: a click in the middle of the control placed there in the template
# (dialog units, Form2 being 276 x 127 of them); the window is all client area, as Wine draws no
# frame without a window manager.
ClickAt() {
    local id width height x y
    read -r id width height x y <<<"$DIALOG"
    xdotool mousemove $((x + (2 * $1 + $3) * width / 552)) $((y + (2 * $2 + $4) * height / 254)) click 1
}

# WaitHidden NAME SECONDS: true once no window of that name is shown.
WaitHidden() {
    local id shown
    for _ in $(seq $(($2 * 10))); do
        shown=0
        for id in $(xwininfo -root -tree 2>/dev/null | grep -F "\"$1\":" | awk '{print $1}'); do
            xwininfo -id "$id" 2>/dev/null | grep -q "Map State: IsViewable" && shown=1
        done
        ((shown)) || return 0
        sleep 0.1
    done
    return 1
}

# Choose TITLE PATH: waits for the picker of that title, types the path into it and presses
# Return; waits until the picker has gone and gives the dialog the keyboard again.
Choose() {
    local picker
    picker=$(WaitWindow "$1" 20) || return 1
    xdotool windowfocus --sync "${picker%% *}" 2>/dev/null
    TypeText "$2"
    Keys Return
    WaitHidden "$1" 10
    xdotool windowfocus --sync "${DIALOG%% *}" 2>/dev/null
}

# Pick TITLE LEFT TOP PATH: clicks the Browse... button placed there (dialog units) and chooses the
# path in the picker of that title.
Pick() {
    ClickAt "$2" "$3" 58 14
    Choose "$1" "$4"
}

# SettingsEnd NAME: the dialog's process must end with exit code 0; false after a FAIL, with the
# process ended.
SettingsEnd() {
    WaitExit "$PID" 10
    [[ $CODE == 0 ]] && return 0
    Fail "$1: /c ended with exit code $CODE"
    # A dialog left open (behind a box, say) would take the keys meant for the next one.
    kill "$PID" 2>/dev/null
    return 1
}

# Sides FILE [AREA WIDTH]: "LEFT RIGHT", the green pixels of the left and right halves of the area
# (the whole 1024 x 768 screen when none).
Sides() {
    local file=$1 width=${3:-1024} area=${2:-1024x768+0+0} height left top
    IFS='x+' read -r _ height left top <<<"$area"
    echo "$(WineGreen "$file" "$((width / 2))x$height+$left+$top") $(WineGreen "$file" "$((width / 2))x$height+$((left + width / 2))+$top")"
}

# RainsOn SIDE SECONDS [AREA WIDTH]: screenshots until the green is on that half (left, right) alone,
# over 300 pixels there and under 2 % of that on the other half, or on both halves (both) with
# over 300 on each. Sets SIDES.
RainsOn() {
    local side=$1 seconds=$2 left right
    for _ in $(seq $((seconds * 2))); do
        Screenshot "$work/sides.png"
        read -r left right <<<"$(Sides "$work/sides.png" "${@:3}")"
        SIDES="$left green on the left, $right on the right"
        case $side in
        left) ((left > 300 && right * 50 < left)) && return 0 ;;
        right) ((right > 300 && left * 50 < right)) && return 0 ;;
        both) ((left > 300 && right > 300)) && return 0 ;;
        esac
        sleep 0.5
    done
    return 1
}

# ShowRainsOn NAME SIDE [WORD...]: the saver with /s (and the words) rains on that side; a click
# ends it with exit code 0.
ShowRainsOn() {
    local name=$1 side=$2 rained=0 where="on the $2"
    [[ $side == both ]] && where="on both halves"
    shift 2
    StartInBackground "$work/show-settings.log" wine "$SETTINGS_SAVER" /s "$@"
    RainsOn "$side" 30 && rained=1
    cp "$work/sides.png" "/tmp/wine-$(tr ' :' '--' <<<"$name").png" 2>/dev/null
    xdotool mousemove 512 384 click 1
    WaitExit "$PID" 5
    if ((rained)) && [[ $CODE == 0 ]]; then
        Pass "$name: /s $* rains $where ($SIDES), exit code 0"
    else
        Fail "$name: /s $* should rain $where: $SIDES; exit code $CODE; $(tr -d '\r' <"$work/show-settings.log" | head -c 300)"
    fi
}

# DialogShot NAME DPI: a screenshot of Form2 as it opens, to /tmp/wine-settings-DPI.png; passes
# when it is drawn (mostly the light dialog face, with dark text) with the stereo path selected
# (the blue of selected text). Sets DIALOG_WIDTH.
DialogShot() {
    local name=$1 dpi=$2 id width height x y
    read -r id width height x y <<<"$DIALOG"
    DIALOG_WIDTH=$width
    local shot=/tmp/wine-settings-$dpi.png
    if WaitBoxDrawn "$work/dialog.png" "$width" "$height" "$x" "$y" 10; then
        convert "$work/dialog.png" -crop "${width}x${height}+${x}+${y}" +repage "$shot"
        local selected
        selected=$(PixelsWhere "$shot" "${width}x${height}+0+0" 'b > 0.8 && r < 0.4 && g < 0.8')
        if ((selected > 50)); then
            Pass "$name: Form2 \"Settings...\" at $dpi dpi, ${width} x ${height} pixels, drawn ($LIGHT light, $DARK dark pixels), the stereo path selected ($selected pixels): $shot"
        else
            Fail "$name: the stereo path is not shown selected ($selected pixels): $shot"
        fi
    else
        Fail "$name: Form2 was not drawn: $LIGHT light, $DARK dark pixels"
    fi
}

# TypeFolderAndReturn NAME DPI: opens Form2, shoots it, types the depth folder over the selected
# stereo path and presses Return: the registry then holds it, and nothing else changed.
TypeFolderAndReturn() {
    local name=$1 dpi=$2
    wine reg delete "$SettingsKey" /f >/dev/null 2>&1
    OpenSettings || { Fail "$name: no window \"Settings...\" after /c"; return 1; }
    DialogShot "$name" "$dpi"
    TypeText "$DEPTH_DIR"
    Keys Return
    SettingsEnd "$name" || return 1
    local saved expected
    saved=$(Saved)
    expected=$(SavedAs 1 0 "$DEPTH_DIR" "")
    if [[ $saved == "$expected" ]]; then
        Pass "$name: typed a folder and pressed Return: the registry holds $(tr '\n' ' ' <<<"$saved")"
        return 0
    fi
    # Tells a dialog that ended without saving (nothing there a second later either) from a read
    # of the registry that failed (reg's own words) or came too soon. OK saves before the dialog
    # ends, so settings found a second later were saved by it: the first read was reg's fault.
    local said again
    said=$(tr -d '\r' <"$work/saved.err" | head -c 200)
    sleep 1
    again=$(Saved)
    if [[ $again == "$expected" ]]; then
        Pass "$name: typed a folder and pressed Return: the registry holds $(tr '\n' ' ' <<<"$again") (read again a second later: the first read gave [$(tr '\n' ' ' <<<"$saved")], reg said [$said])"
        return 0
    fi
    Fail "$name: the registry holds [$(tr '\n' ' ' <<<"$saved")], expected [$(tr '\n' ' ' <<<"$expected")]; reg said [$said]; read again a second later: [$(tr '\n' ' ' <<<"$again")]; the dialog's output: $(tr -d '\r' <"$work/settings.log" | tail -c 300)"
    return 1
}

# NothingChanges NAME KEY...: opens Form2, changes every setting, then ends it with the keys (or a
# click on Cancel for "cancel"): the registry must be as before.
NothingChanges() {
    local name=$1 before
    shift
    before=$(Saved)
    OpenSettings || { Fail "$name: no window \"Settings...\" after /c"; return; }
    TypeText 'Z:\elsewhere'
    Keys Tab Tab space Tab space alt+m
    if [[ $1 == cancel ]]; then ClickAt 215 106 54 14; else Keys "$@"; fi
    SettingsEnd "$name" || return
    if [[ $(Saved) == "$before" ]]; then
        Pass "$name: every setting changed, then $* : the registry is as before"
    else
        Fail "$name: the registry changed to [$(Saved | tr '\n' ' ')] from [$(tr '\n' ' ' <<<"$before")]"
    fi
}

# RefusedOnOk WHAT SAID STEP...: opens Form2 over the saved settings, takes the steps (keys, or
# text:TEXT typed), presses Return: a box named Sorvane must come, saying SAID (the dialog's output
# carries its text), and once it is dismissed the dialog must still be there; Escape then ends it
# with the registry as before.
RefusedOnOk() {
    local what=$1 said=$2 before step box dialog_left=no
    shift 2
    before=$(Saved)
    OpenSettings || { Fail "settings: $what: no window \"Settings...\" after /c"; return; }
    for step in "$@"; do
        if [[ $step == text:* ]]; then TypeText "${step#text:}"; else Keys "$step"; fi
    done
    Keys Return
    if box=$(WaitWindow Sorvane 10); then
        PressReturn "${box%% *}"
        WaitHidden Sorvane 5 && WaitWindow "Settings..." 1 >/dev/null && dialog_left=yes
        xdotool windowfocus --sync "${DIALOG%% *}" 2>/dev/null
        Keys Escape
    fi
    SettingsEnd "settings: $what" || return
    local output
    output=$(tr -d '\r' <"$work/settings.log")
    if [[ -n $box && $dialog_left == yes && $(Saved) == "$before" && $output == *"$said"* ]]; then
        Pass "settings: $what is refused in a box (\"$said\"); the dialog stayed, nothing saved"
    else
        Fail "settings: $what: box [${box:-none}], dialog after it: $dialog_left, registry [$(Saved | tr '\n' ' ')], said [$(head -c 300 <<<"$output")], not [$said]"
    fi
}

# OpensEveryTime TRIES: /c opens Form2 each time and Escape ends it with exit code 0 (once in about
# fifteen tries it was seen to end with exit code 1 and no window); a try that does not says what
# the saver said.
OpensEveryTime() {
    local tries=$1 try failed=""
    for try in $(seq "$tries"); do
        if OpenSettings; then
            Keys Escape
        else
            failed+=" try $try: no window \"Settings...\";"
        fi
        WaitExit "$PID" 10
        if [[ $CODE != 0 ]]; then
            failed+=" try $try: exit code $CODE, said [$(tr -d '\r' <"$work/settings.log" | tr '\n' ' ' | head -c 300)];"
            [[ $CODE == running ]] && kill "$PID" 2>/dev/null
        fi
    done
    if [[ -z $failed ]]; then
        Pass "settings: /c opened Form2 and ended with exit code 0 in each of $tries tries"
    else
        Fail "settings: /c in $tries tries:$failed"
    fi
}

RunSettingsScenarios() {
    MakeSettingsFixtures

    # Type a folder, Return; /s and /p rain from it.
    if TypeFolderAndReturn "settings-96" 96; then
        ShowRainsOn "settings: the typed folder" right
        LOG=$work/settings-preview.log
        StartPreview "$SETTINGS_SAVER" "$LOG"
        local rained=0
        RainsOn right 30 "$area" "$width" && rained=1
        SEEN=$SIDES
        if EndPreview "settings: /p" 0; then
            if ((rained)); then
                Pass "settings: /p rains from the saved folder in the preview ($SIDES of it)"
            else
                Fail "settings: /p should rain on the right of the preview: $SIDES"
            fi
        fi
    fi

    NothingChanges "settings: Escape" Escape
    NothingChanges "settings: Cancel" cancel
    NothingChanges "settings: the close box" alt+F4

    # Single Bitmap: checked with its Alt key, its picture chosen in the system's file picker that
    # Browse... opens (Alt+R), Span monitors checked (Alt+M), then OK (Alt+O). On one monitor the
    # spanned rain is that monitor's.
    OpenSettings && {
        Keys alt+i alt+r
        Choose "Choose the picture for Single Bitmap" "$SINGLE_PICTURE"
        Keys alt+m alt+o
        SettingsEnd "settings: Single Bitmap" &&
            if [[ $(Saved) == "$(SavedAs 1 1 "$DEPTH_DIR" "$SINGLE_PICTURE" 1)" ]]; then
                Pass "settings: Single Bitmap checked (Alt+I), its picture chosen in the file picker (Alt+R), Span monitors checked (Alt+M), OK (Alt+O): saved"
                ShowRainsOn "settings: Single Bitmap" left
            else
                Fail "settings: Single Bitmap (Alt+I, Alt+R, Alt+M, Alt+O): the registry holds [$(Saved | tr '\n' ' ')]"
            fi
    }

    # Pictures of any kind: a folder of photos chosen with Browse... in the system's folder picker,
    # Use Greyscale Bitmap and Single Bitmap cleared.
    OpenSettings && {
        Pick "Choose the stereo path" 211 17 "$PHOTOS_DIR"
        Keys Tab Tab space Tab space Return
        SettingsEnd "settings: pictures" &&
            if [[ $(Saved) == "$(SavedAs 0 0 "$PHOTOS_DIR" "$SINGLE_PICTURE" 1)" ]]; then
                Pass "settings: a folder of PNG and JPEG photos chosen in the folder picker, Use Greyscale Bitmap cleared: saved"
                ShowRainsOn "settings: photos" left
            else
                Fail "settings: pictures: the registry holds [$(Saved | tr '\n' ' ')]"
            fi
    }

    # What OK refuses: an empty stereo path, a folder that does not exist, a JPEG as the depth image
    # while Use Greyscale Bitmap is checked. Each is said in a box; the dialog stays, nothing is saved.
    SaveByHand 0 0 "$PHOTOS_DIR" ""
    RefusedOnOk "an empty stereo path" "The stereo path is empty." BackSpace
    RefusedOnOk "a folder that does not exist" "The stereo path names no folder: $MISSING_DIR." \
        BackSpace "text:$MISSING_DIR"
    RefusedOnOk "a JPEG as Single Bitmap's depth image" "and $PHOTOS_DIR\\photo.jpg is not a BMP." \
        alt+g alt+i alt+p "text:$PHOTOS_DIR\\photo.jpg"

    # Set To Default, clicked, then OK, from settings none of which is the default: the defaults
    # saved; the samples rain beside the saver, whose folder is named outside the code page.
    SaveByHand 0 1 "$PHOTOS_DIR" "$SINGLE_PICTURE" 1
    OpenSettings && {
        ClickAt 7 106 70 14
        ClickAt 157 106 54 14
        SettingsEnd "settings: Set To Default" &&
            if [[ $(Saved) == "$(SavedAs 1 0 '%Default%' "")" ]]; then
                Pass "settings: Set To Default, then OK, saved the defaults"
                ShowRainsOn "settings: the defaults" both
            else
                Fail "settings: Set To Default, then OK: the registry holds [$(Saved | tr '\n' ' ')]"
            fi
    }

    # Options win over the saved settings (the defaults, raining on both sides).
    ShowRainsOn "settings: /Images wins" right /Images "$DEPTH_DIR"
    ShowRainsOn "settings: -image wins" left -image "$SINGLE_PICTURE"
    ShowRainsOn "settings: --PICTURES wins" right --PICTURES -IMAGE "$SINGLE_PICTURE"

    # A folder that does not exist: the no-images message names it.
    SaveByHand 1 0 "$MISSING_DIR" ""
    if [[ $(Saved) != "$(SavedAs 1 0 "$MISSING_DIR" "")" ]]; then
        Fail "settings: missing folder: the registry holds [$(Saved | tr '\n' ' ')]"
    else
        BoxThenReturn "settings: missing folder" 2 "$work/missing.log" wine "$SETTINGS_SAVER" /s
        if tr -d '\r' <"$work/missing.log" | grep -qF "No images found, please create folder $MISSING_DIR and"; then
            Pass "settings: the no-images message names the missing folder $MISSING_DIR"
        else
            Fail "settings: the no-images message does not name $MISSING_DIR: $(tr -d '\r' <"$work/missing.log" | head -c 300)"
        fi
    fi
    wine reg delete "$SettingsKey" /f >/dev/null 2>&1
    OpensEveryTime 10
}

# RunSettingsAt DPI: Form2 on the desktop at that dpi: its screenshot, DPI / 96 times the size of
# the 96-dpi one (within a tenth), and a folder typed and saved.
RunSettingsAt() {
    local dpi=$1 width_96=$DIALOG_WIDTH
    if TypeFolderAndReturn "settings-$dpi" "$dpi"; then
        if ((DIALOG_WIDTH * 960 >= width_96 * dpi * 9 && DIALOG_WIDTH * 960 <= width_96 * dpi * 11)); then
            Pass "settings-$dpi: Form2 is $DIALOG_WIDTH pixels wide, $width_96 at 96 dpi"
        else
            Fail "settings-$dpi: Form2 is $DIALOG_WIDTH pixels wide at $dpi dpi, $width_96 at 96: not laid out in dialog units"
        fi
    fi
    DIALOG_WIDTH=$width_96
    wine reg delete "$SettingsKey" /f >/dev/null 2>&1
}
