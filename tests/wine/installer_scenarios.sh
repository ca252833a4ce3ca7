# The installer, sourced by run_wine_tests.sh (which gives build_dir, saver, version, work, the
# Wine prefix, SettingsKey and the tally). It is built by cpack -G NSIS beside the zip and run
# silently in the prefix. It puts the saver and its samples into the system folder and the tool
# beside its uninstaller, makes Sorvane the current screen saver (not with /KEEPCURRENT) and
# registers its uninstaller; the installed tool runs; the silent uninstall takes back what it
# added, and the settings of the user who runs it: everything on a plain cycle; the user's own
# image and another chosen saver stay.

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
    [[ $(RegValue "$uninstall_key" QuietUninstallString) == '"C:\Program Files\Sorvane\uninstall.exe" /S' ]] ||
        MISSING+=" the uninstall entry"
    [[ -z $MISSING ]]
}

# Uninstall: runs the silent uninstall that Installed found registered. The uninstaller copies
# itself to the temporary folder and goes on from there while the first one ends, so its end is
# the uninstall entry and its folder gone (30 s at most). Sets LEFT to whatever of the installer's is still there.
Uninstall() {
    wine "C:\\Program Files\\Sorvane\\uninstall.exe" /S >"$work/uninstall.log" 2>&1
    for _ in $(seq 150); do
        ! RegKeyExists "$uninstall_key" && [[ ! -e $uninstaller_dir ]] && break
        sleep 0.2
    done
    LEFT=""
    [[ -e $system_dir/sorvane.scr ]] && LEFT+=" sorvane.scr"
    local sample
    for sample in $samples; do
        [[ -e $system_dir/SorvaneBMP/$sample ]] && LEFT+=" SorvaneBMP/$sample"
    done
    [[ -e $uninstaller_dir ]] && LEFT+=" Program Files/Sorvane"
    RegKeyExists "$uninstall_key" && LEFT+=" the uninstall entry"
    RegKeyExists "$SettingsKey" && LEFT+=" the settings ($SettingsKey)"
}

RunInstallerScenarios() {
    local code current active green other after
    system_dir=$WINEPREFIX/drive_c/windows/system32
    uninstaller_dir="$WINEPREFIX/drive_c/Program Files/Sorvane"
    uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Sorvane'
    desktop_key='HKCU\Control Panel\Desktop'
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
        wine "$setup" /S >"$work/setup.log" 2>&1
        code=$?
        if [[ $code == 0 ]] && Installed; then
            Pass "installer: $(basename "$setup") /S (64-bit) put sorvane.scr, SorvaneBMP ($(echo $samples)) into system32, sorvane-tool.exe beside its uninstaller, and registered it"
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

        # Settings saved by the user who then uninstalls go with it.
        wine reg add "$SettingsKey" /v StereoPath /d 'C:\mine' /f >/dev/null 2>&1
        Uninstall
        current=$(RegValue "$desktop_key" SCRNSAVE.EXE)
        [[ -n $current ]] && LEFT+=" SCRNSAVE.EXE=$current"
        [[ -e $system_dir/SorvaneBMP ]] && LEFT+=" SorvaneBMP/"
        if [[ -z $LEFT ]]; then
            Pass "installer: the silent uninstall left nothing (files, folders, uninstall entry, current screen saver, the user's settings)"
        else
            Fail "installer: the silent uninstall left:$LEFT"
        fi

        # Another saver chosen before, kept with /KEEPCURRENT; an image of the user's own beside the
        # samples. The uninstall takes neither.
        other='C:\windows\system32\other.scr'
        wine reg add "$desktop_key" /v SCRNSAVE.EXE /d "$other" /f >/dev/null 2>&1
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
        rm -rf "$system_dir/SorvaneBMP"
        cp "$work/installed.png" /tmp/wine-installed.png 2>/dev/null
    fi
}
