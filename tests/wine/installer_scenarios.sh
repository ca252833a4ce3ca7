# The installer, sourced by run_wine_tests.sh (which gives build_dir, saver, version, work, the
# Wine prefix, SettingsKey and the tally). It is built by cpack -G NSIS beside the zip and run
# silently in the prefix. It puts the saver and its samples into the system folder and the tool
# beside its uninstaller, adds the Start-menu entries (Form2, a command prompt for the tool), makes
# Sorvane the current screen saver (not with /KEEPCURRENT) and registers its uninstaller; the
# installed tool runs; the silent uninstall, run as registered, has taken back what it added when it
# ends, and the settings of the user who runs it: everything on a plain cycle, the screen-saver
# settings put back as they were; the user's own image and another chosen saver stay.

# RegValue KEY NAME: the value's data, or nothing when it is not there.
RegValue() {
    wine reg query "$1" /v "$2" 2>/dev/null | tr -d '\r' |
        awk -v name="$2" '$1 == name { sub(/^[ \t]*[^ \t]+[ \t]+REG_[A-Z_]+[ \t]*/, ""); print }'
}
RegKeyExists() { wine reg query "$1" >/dev/null 2>&1; }

# Installed: the files the installer puts in place, byte for byte, and its uninstall entry; says
# what is missing into MISSING.
Installed() {
    MISSING=""
    cmp -s "$system_dir/sorvane.scr" "$saver" || MISSING+=" sorvane.scr"
    local sample
    for sample in $samples; do
        cmp -s "$system_dir/SorvaneBMP/$sample" "$build_dir/SorvaneBMP/$sample" || MISSING+=" SorvaneBMP/$sample"
    done
    [[ -f $uninstaller_dir/uninstall.exe ]] || MISSING+=" uninstall.exe"
    cmp -s "$uninstaller_dir/sorvane-tool.exe" "$build_dir/sorvane-tool.exe" || MISSING+=" sorvane-tool.exe"
    [[ $(RegValue "$uninstall_key" QuietUninstallString) == '"C:\Program Files\Sorvane\uninstall.exe" /S _?=C:\Program Files\Sorvane' ]] ||
        MISSING+=" the uninstall entry"
    local entry
    for entry in "Sorvane Settings" "Sorvane Tool"; do
        [[ -f $start_menu/$entry.lnk ]] || MISSING+=" the Start-menu entry $entry"
    done
    [[ -z $MISSING ]]
}

# Uninstall: runs the silent uninstall as it is registered (QuietUninstallString: the program, then
# its words as a command line passes them), as a script would, and looks at once, as a script
# would, at what of the installer's is still there: LEFT. The uninstaller's own file and its folder
# cannot go while it runs; a copy of it takes them a moment later (10 s at most): LATER, when they
# do not go.
Uninstall() {
    local quiet program words
    quiet=$(RegValue "$uninstall_key" QuietUninstallString)
    program=${quiet#\"}
    program=${program%%\"*}
    words=${quiet#\"*\" }
    # shellcheck disable=SC2086 # the words are split as the command line splits them
    wine "${program:-C:\\Program Files\\Sorvane\\uninstall.exe}" $words >"$work/uninstall.log" 2>&1
    LEFT=""
    [[ -e $system_dir/sorvane.scr ]] && LEFT+=" sorvane.scr"
    local sample
    for sample in $samples; do
        [[ -e $system_dir/SorvaneBMP/$sample ]] && LEFT+=" SorvaneBMP/$sample"
    done
    [[ -e $uninstaller_dir/sorvane-tool.exe ]] && LEFT+=" sorvane-tool.exe"
    [[ -e $start_menu ]] && LEFT+=" the Start-menu entries"
    RegKeyExists "$uninstall_key" && LEFT+=" the uninstall entry"
    RegKeyExists "$SettingsKey" && LEFT+=" the settings ($SettingsKey)"
    LATER=""
    Poll 10 eval '[[ ! -e $uninstaller_dir ]]' || LATER=" Program Files/Sorvane"
}

# ScreenSaverSettings: the current screen saver and ScreenSaveActive, as "SAVER ACTIVE" with "-"
# for a value that is not there.
ScreenSaverSettings() {
    local saver active
    saver=$(RegValue "$desktop_key" SCRNSAVE.EXE)
    active=$(RegValue "$desktop_key" ScreenSaveActive)
    RegValueExists "$desktop_key" SCRNSAVE.EXE || saver=-
    RegValueExists "$desktop_key" ScreenSaveActive || active=-
    echo "$saver $active"
}
RegValueExists() { wine reg query "$1" /v "$2" >/dev/null 2>&1; }

# SetScreenSaverSettings SAVER ACTIVE: as ScreenSaverSettings gives them ("-": none).
SetScreenSaverSettings() {
    local name value
    for name in SCRNSAVE.EXE ScreenSaveActive; do
        [[ $name == SCRNSAVE.EXE ]] && value=$1 || value=$2
        if [[ $value == - ]]; then
            wine reg delete "$desktop_key" /v "$name" /f >/dev/null 2>&1
        else
            wine reg add "$desktop_key" /v "$name" /d "$value" /f >/dev/null 2>&1
        fi
    done
}

# StartMenuEntries: "Sorvane Settings" opens Form2 (the saver's /c), and "Sorvane Tool" is a command
# prompt in the tool's folder that runs the tool, which then shows how it is used.
StartMenuEntries() {
    local dialog link=$start_menu/Sorvane\ Tool.lnk said
    wine start /unix "$start_menu/Sorvane Settings.lnk" >"$work/settings-entry.log" 2>&1
    if dialog=$(WaitWindow "Settings..." 30); then
        xdotool windowfocus --sync "${dialog%% *}" 2>/dev/null
        xdotool key --window "${dialog%% *}" Escape 2>/dev/null
        WaitHidden "Settings..." 10
        Pass "installer: the Start-menu entry \"Sorvane Settings\" opens Form2"
    else
        Fail "installer: the Start-menu entry \"Sorvane Settings\" opened no window \"Settings...\": $(tr -d '\r' <"$work/settings-entry.log" | head -c 300)"
    fi
    # The link's target, its words and its folder, as it keeps them (UTF-16).
    said=$(strings -el "$link" | tr '\n' '|')
    if [[ $said == *"|/k sorvane-tool.exe|"* && $said == *"C:\Program Files\Sorvane|"* ]] &&
        strings "$link" | grep -qx 'C:\\windows\\system32\\cmd.exe' &&
        (cd "$uninstaller_dir" && wine cmd /c sorvane-tool.exe 2>&1) | grep -q '^usage: sorvane-tool'; then
        Pass "installer: the Start-menu entry \"Sorvane Tool\" is a command prompt in C:\\Program Files\\Sorvane running sorvane-tool.exe, which shows its usage"
    else
        Fail "installer: the Start-menu entry \"Sorvane Tool\" holds [$said]"
    fi
}

RunInstallerScenarios() {
    local code current active green other before after
    system_dir=$WINEPREFIX/drive_c/windows/system32
    uninstaller_dir="$WINEPREFIX/drive_c/Program Files/Sorvane"
    uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Sorvane'
    desktop_key='HKCU\Control Panel\Desktop'
    start_menu="$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Sorvane"
    samples=$(cd "$build_dir/SorvaneBMP" && ls *.bmp)
    setup=$build_dir/sorvane-$version-windows-setup.exe
    rm -f "$setup"
    if ! command -v makensis >/dev/null; then
        Fail "installer: makensis is not installed (Debian: nsis), so cpack -G NSIS makes no installer"
    elif ! (cd "$build_dir" && cpack -G NSIS >"$work/cpack-nsis.log" 2>&1) || [[ ! -f $setup ]]; then
        Fail "installer: cpack made no $(basename "$setup"): $(tail -n 3 "$work/cpack-nsis.log" | tr '\n' ' ')"
    elif ! file "$setup" | grep -q 'PE32+ executable (GUI) x86-64'; then
        Fail "installer: $(basename "$setup") is not a 64-bit program: $(file -b "$setup")"
    else
        # The system's screen saver off, none chosen: as it comes back after the uninstall.
        SetScreenSaverSettings - 0
        before=$(ScreenSaverSettings)
        wine "$setup" /S >"$work/setup.log" 2>&1
        code=$?
        if [[ $code == 0 ]] && Installed; then
            Pass "installer: $(basename "$setup") /S (64-bit) put sorvane.scr, SorvaneBMP ($(echo $samples)) into system32, sorvane-tool.exe beside its uninstaller, the Start-menu entries, and registered it"
        else
            Fail "installer: silent install, exit code $code; missing:$MISSING"
        fi
        current=$(RegValue "$desktop_key" SCRNSAVE.EXE)
        active=$(RegValue "$desktop_key" ScreenSaveActive)
        if [[ $current == 'C:\windows\system32\sorvane.scr' && $active == 1 ]]; then
            Pass "installer: Sorvane is the current screen saver (SCRNSAVE.EXE $current, ScreenSaveActive $active)"
        else
            Fail "installer: SCRNSAVE.EXE is '$current', ScreenSaveActive '$active'"
        fi

        # The copy the system would start: the one the current-saver setting names.
        StartInBackground "$work/installed.log" wine "${current:-C:\\windows\\system32\\sorvane.scr}" /s
        WaitCountAbove 5000 30 ShotWineGreen "$work/installed.png"
        green=$COUNT
        xdotool mousemove 512 384 click 1
        WaitExit "$PID" 5
        if ((green > 5000)) && [[ $CODE == 0 ]]; then
            Pass "installer: the installed copy rains with /s ($green green pixels) and a click ends it"
        else
            Fail "installer: the installed copy with /s: $green green pixels, exit code $CODE after the click"
        fi

        # The installed tool works from where it was put.
        if wine "C:\\Program Files\\Sorvane\\sorvane-tool.exe" make 'C:\tool-samples' >"$work/tool-make.log" 2>&1 &&
            cmp -s "$WINEPREFIX/drive_c/tool-samples/sphere.bmp" "$build_dir/SorvaneBMP/sphere.bmp"; then
            Pass "installer: the installed sorvane-tool.exe makes the samples"
        else
            Fail "installer: the installed sorvane-tool.exe make: $(tr -d '\r' <"$work/tool-make.log" | head -c 300)"
        fi

        StartMenuEntries

        # Settings saved by the user who then uninstalls go with it.
        wine reg add "$SettingsKey" /v StereoPath /d 'C:\mine' /f >/dev/null 2>&1
        Uninstall
        after=$(ScreenSaverSettings)
        [[ $after != "$before" ]] && LEFT+=" the screen-saver settings $after, not $before"
        [[ -e $system_dir/SorvaneBMP ]] && LEFT+=" SorvaneBMP/"
        if [[ -z $LEFT && -z $LATER ]]; then
            Pass "installer: the silent uninstall, as registered, had left nothing when it ended (files, folders, Start-menu entries, uninstall entry, the user's settings; the screen-saver settings back to SCRNSAVE.EXE and ScreenSaveActive '$before'); its own file went a moment later"
        else
            Fail "installer: when the silent uninstall ended it had left:$LEFT; later:$LATER"
        fi

        # Another saver chosen before Sorvane was made the current one, with no ScreenSaveActive:
        # both as they were after the uninstall.
        other='C:\windows\system32\other.scr'
        cp "$saver" "$system_dir/other.scr"
        SetScreenSaverSettings "$other" -
        before=$(ScreenSaverSettings)
        wine "$setup" /S >"$work/setup-again.log" 2>&1
        current=$(ScreenSaverSettings)
        Uninstall
        after=$(ScreenSaverSettings)
        if [[ $current == 'C:\windows\system32\sorvane.scr 1' && $after == "$before" && -z $LEFT ]]; then
            Pass "installer: the saver chosen before and ScreenSaveActive ('$before') came back with the uninstall"
        else
            Fail "installer: the screen-saver settings '$before' before the install, '$current' after it, '$after' after the uninstall; left:$LEFT"
        fi

        # Another saver chosen before, kept with /KEEPCURRENT; an image of the user's own beside the
        # samples. The uninstall takes neither.
        SetScreenSaverSettings "$other" 1
        wine "$setup" /S /KEEPCURRENT >"$work/setup-keep.log" 2>&1
        code=$?
        Installed
        current=$(RegValue "$desktop_key" SCRNSAVE.EXE)
        cp "$build_dir/SorvaneBMP/sphere.bmp" "$system_dir/SorvaneBMP/mine.bmp"
        Uninstall
        after=$(RegValue "$desktop_key" SCRNSAVE.EXE)
        if [[ $code == 0 && -z $MISSING && $current == "$other" && -z $LEFT && $after == "$other" ]] &&
            [[ -f $system_dir/SorvaneBMP/mine.bmp ]]; then
            Pass "installer: /KEEPCURRENT kept the saver chosen before ($current), and the uninstall left it and the user's own image"
        else
            Fail "installer: with /KEEPCURRENT: exit code $code, missing:$MISSING; SCRNSAVE.EXE '$current' after install, '$after' after uninstall; left:$LEFT; mine.bmp $([[ -f $system_dir/SorvaneBMP/mine.bmp ]] && echo kept || echo removed)"
        fi
        rm -rf "$system_dir/SorvaneBMP" "$system_dir/other.scr"
        cp "$work/installed.png" /tmp/wine-installed.png 2>/dev/null
    fi
}
