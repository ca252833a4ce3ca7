#!/usr/bin/env bash
# The Debian package, as a user meets it: CPack builds it, lintian finds no error in it, apt
# installs it into this machine, sorvane-tool works from PATH and reads every kind of picture, the
# settings file offers the folder, the single picture and pictures of any kind, the real
# xscreensaver daemon starts "sorvane" by its bare name and shows rain (also with a folder of the
# user's own images, and of the user's photos with -pictures),
# -images names missing or empty folders in the no-images message, mate-screensaver lists it
# through its desktop entry and rains with it until deactivated, and removing the package leaves
# none of its files behind.
# Installing changes the machine's system: run it as root on a machine where sorvane is not
# installed otherwise (CI's is). Exit code 77 (a skip) when the packaging tools are missing.
# Usage: deb_test.sh BUILD_DIR   (with SORVANE_SHOTS=DIR, the screenshots are kept in DIR)
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../e2e/lib.sh"
. "$here/../e2e/xscreensaver.sh"
build=$(cd "$1" && pwd)

for tool in cpack dpkg-deb; do
    if ! command -v $tool >/dev/null; then
        echo "SKIP: $tool is not installed, so no Debian package can be built"
        exit 77
    fi
done
if [ "$(id -u)" -ne 0 ]; then
    echo "SKIP: installing the package needs root"
    exit 77
fi
if dpkg-query -W -f='${Status}' sorvane 2>/dev/null | grep -q "ok installed"; then
    echo "FAIL: sorvane is already installed on this machine; this test would replace and remove it"
    exit 1
fi

work=$(mktemp -d)
# apt reads the package as its own unprivileged user.
chmod 755 "$work"
CLEANUP+=("rm -rf '$work'")
deb=$work/sorvane_1.0.0_amd64.deb

# ---- Build and inspect the package.
cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work" >"$work/cpack.log" 2>&1
Check "cpack -G DEB makes sorvane_1.0.0_amd64.deb" [ -f "$deb" ]
[ -f "$deb" ] || { cat "$work/cpack.log"; Summary; exit 1; }

dpkg-deb -c "$deb" | awk '{ path = $6; sub(/^\./, "", path); print path ($7 == "->" ? " -> " $8 : "") }' \
    >"$work/contents"
HasEntry() { grep -qxF "$1" "$work/contents"; }
Check "the saver is a file in /usr/lib/sorvane" HasEntry /usr/lib/sorvane/sorvane
for image in sphere ripple word; do
    Check "sample image $image.bmp beside the saver" HasEntry /usr/lib/sorvane/SorvaneBMP/$image.bmp
done
Check "/usr/bin/sorvane links to the saver" HasEntry "/usr/bin/sorvane -> ../lib/sorvane/sorvane"
Check "/usr/libexec/xscreensaver/sorvane links to the saver" \
    HasEntry "/usr/libexec/xscreensaver/sorvane -> ../../lib/sorvane/sorvane"
for path in /usr/bin/sorvane-tool /usr/share/man/man6/sorvane.6.gz /usr/share/man/man1/sorvane-tool.1.gz \
    /usr/share/xscreensaver/config/sorvane.xml /usr/share/applications/screensavers/sorvane.desktop \
    /usr/share/doc/sorvane/copyright /usr/share/doc/sorvane/README.md.gz; do
    Check "the package holds $path" HasEntry $path
done
dpkg-deb -f "$deb" Depends >"$work/depends"
Check "it depends on the font and the libraries it links ($(cat "$work/depends"))" \
    grep -q "fonts-dejavu-core.*libx11-6.*libxext6.*libxrandr2" "$work/depends"
Check "it depends on gdk-pixbuf, whose package holds the loaders it takes pictures with, once" \
    [ "$(tr ',' '\n' <"$work/depends" | grep -c "libgdk-pixbuf-2.0-0")" = 1 ]
Check "no package is named twice in its Depends" \
    eval '[ -z "$(tr "," "\n" <"$work/depends" | sed "s/^ *//; s/ .*//" | sort | uniq -d)" ]'

lintian --display-info --display-experimental --pedantic --tag-display-limit 0 "$deb" >"$work/lintian" 2>&1
Check "lintian reports no error and no warning ($(grep -c '^E:' "$work/lintian") errors, $(grep -c '^W:' "$work/lintian") warnings)" \
    [ "$(grep -c '^[EW]:' "$work/lintian")" = 0 ]
Check "lintian --pedantic finds every binary hardened ($(grep -c 'hardening-' "$work/lintian") hardening tags)" \
    eval '! grep -q "hardening-" "$work/lintian"'
grep -E '^[EW]:|hardening-' "$work/lintian"
sed -n 's/^[IPX]: /  lintian: /p' "$work/lintian"
dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/share/doc/sorvane/README.md.gz 2>/dev/null | gzip -dc >"$work/readme"
Check "the README in /usr/share/doc/sorvane is the project's" cmp -s "$work/readme" "$here/../../README.md"

# ---- Install.
apt-get install -y -q "$deb" >"$work/install.log" 2>&1
Check "apt-get installs the package" sh -c 'dpkg-query -W sorvane >/dev/null'
CLEANUP+=("dpkg-query -W sorvane >/dev/null 2>&1 && apt-get remove -y -q --purge sorvane >/dev/null 2>&1")
dpkg -L sorvane >"$work/installed" 2>/dev/null

# ---- The installed files, as a user finds them.
Check "sorvane-tool is found in PATH" [ "$(command -v sorvane-tool)" = /usr/bin/sorvane-tool ]
Check "sorvane-tool --help works" sorvane-tool --help >/dev/null
Check "sorvane --help and sorvane-tool --help print their usage" \
    eval 'sorvane --help | grep -q "^usage: sorvane " && sorvane-tool --help | grep -q "^usage: sorvane-tool "'
Check "sorvane --version and sorvane-tool --version print the version ($(sorvane --version); $(sorvane-tool --version))" \
    eval '[ "$(sorvane --version)" = "sorvane 1.0.0" ] && [ "$(sorvane-tool --version)" = "sorvane-tool 1.0.0" ]'
convert -size 96x64 radial-gradient:white-black "$work/photo.png"
Check "sorvane-tool convert makes a depth image" sorvane-tool convert "$work/photo.png" "$work/photo.bmp"
Check "the converted image reads back as 256 x 256" \
    sh -c "sorvane-tool dump '$work/photo.bmp' '$work/photo.pgm' | grep -q '^256 x 256'"
# Every kind through the installed libraries and loaders; a JPEG stored turned, tagged EXIF 6.
for kind in gif tif bmp jpg; do
    "$build/tests/make_pictures" pattern "$work/kind.$kind" 120 80 $([ $kind = jpg ] && echo 6)
    Check "sorvane-tool convert reads a .$kind picture" sorvane-tool convert "$work/kind.$kind" "$work/kind-$kind.bmp"
done
Check "xscreensaver's hack folder leads to the saver" \
    [ "$(readlink -f /usr/libexec/xscreensaver/sorvane)" = /usr/lib/sorvane/sorvane ]
xml=/usr/share/xscreensaver/config/sorvane.xml
Check "the installed sorvane.xml is well-formed XML" xmllint --noout "$xml"
Check "sorvane.xml holds the image-folder chooser" \
    [ "$(xmllint --xpath 'string(/screensaver/file[@id="images"]/@arg)' "$xml")" = "-images %" ]
Check "sorvane.xml holds the single-picture chooser" \
    [ "$(xmllint --xpath 'string(/screensaver/file[@id="image"]/@arg)' "$xml")" = "-image %" ]
Check "sorvane.xml holds the check box for pictures of any kind" \
    [ "$(xmllint --xpath 'string(/screensaver/boolean[@id="pictures"]/@arg-set)' "$xml")" = "-pictures" ]
Check "sorvane.xml's check box is off unless checked (no arg-unset)" \
    [ "$(xmllint --xpath 'count(/screensaver/boolean[@id="pictures"]/@arg-unset)' "$xml")" = 0 ]
Check "sorvane.xml holds the check box for one rain across the monitors" \
    [ "$(xmllint --xpath 'string(/screensaver/boolean[@id="span"]/@arg-set)' "$xml")" = "-span" ]
Check "sorvane.xml offers the sizes automatic, 1, 1.5, 2 and 3" \
    [ "$(xmllint --xpath '/screensaver/select[@id="scale"]/option/@arg-set' "$xml" | tr -d '\n ')" = \
        'arg-set="-scale1"arg-set="-scale1.5"arg-set="-scale2"arg-set="-scale3"' ]
# mate-screensaver and xfce4-screensaver list the entries of this folder, run Exec in the window
# they hand over, and xfce4-screensaver's dialog reads xscreensaver/config/NAME.xml for the entry
# NAME.desktop. An OnlyShowIn would hide it from one of them.
entry=/usr/share/applications/screensavers/sorvane.desktop
DesktopKey() { sed -n "s/^$1=//p" "$entry"; }
Check "the desktop entry runs the hack-folder link on the host's window ($(DesktopKey Exec))" \
    [ "$(DesktopKey Exec)" = "/usr/libexec/xscreensaver/sorvane --root" ]
Check "the desktop entry tries the same program ($(DesktopKey TryExec))" \
    [ "$(DesktopKey TryExec)" = /usr/libexec/xscreensaver/sorvane ]
Check "the desktop entry is a screen saver ($(DesktopKey Categories)) shown on every desktop" \
    eval '[ "$(DesktopKey Categories)" = "Screensaver;" ] && ! grep -q "^OnlyShowIn=" "$entry"'

# ---- A user of its own: nobody, with a fresh home holding a folder of one converted picture.
StartXvfb 1280x900 || exit 1
xhost +si:localuser:nobody >/dev/null
# Commands run as the user see only its session's environment.
XSS_CLEAN_ENV=1
XscreensaverHome
home=$XSS_HOME
mkdir "$home/depth" "$home/mine" "$home/empty" "$home/broken" "$home/photos"
sorvane-tool convert "$work/photo.png" "$home/depth/photo.bmp" >/dev/null
cp "$work/photo.png" "$work/kind.jpg" "$home/photos/"
cp "$home/depth/photo.bmp" "$home/mine/"
printf 'BM not an image' >"$home/broken/bad.bmp"
chown -R nobody:nogroup "$home"

# AS_USER: the words that run a command as the user; one run in the background is the $! itself.
SaverUser

# Descendants PID: the processes below PID, one per line.
Descendants() {
    local child
    for child in $(pgrep -P "$1"); do
        echo "$child"
        Descendants "$child"
    done
}

# SaverUnder PID: the first sorvane process below PID.
SaverUnder() {
    local pid
    for pid in $(Descendants "$1"); do
        [ "$(cat "/proc/$pid/comm" 2>/dev/null)" = sorvane ] && echo "$pid" && return 0
    done
    return 1
}

# WaitGone PID SECONDS: true once the process (not a child of this shell) has ended.
WaitGone() {
    for _ in $(seq $(($2 * 10))); do
        kill -0 "$1" 2>/dev/null || return 0
        sleep 0.1
    done
    return 1
}

# XscreensaverShowsRain NAME: activates the daemon with the user's settings and checks the rain,
# then deactivates it and checks that the saver has ended.
XscreensaverShowsRain() {
    local name=$1 saver
    Check "$name: xscreensaver starts as the user" StartXscreensaver
    XscreensaverCommand -activate >/dev/null 2>&1
    WaitRain "$work/$name.png" 30
    Check "$name: xscreensaver shows green rain ($GREEN green pixels)" [ $? = 0 ]
    saver=$(SaverUnder "$XSS_PID")
    Check "$name: the daemon runs the sorvane process" [ -n "$saver" ]
    [ -n "$saver" ] && tr '\0' ' ' <"/proc/$saver/cmdline" >"$work/$name.cmdline"
    XscreensaverCommand -deactivate >/dev/null 2>&1
    Check "$name: the saver has ended after -deactivate" WaitGone "${saver:-0}" 10
    StopXscreensaver
    grep -i "sorvane" "$XSS_LOG" | grep -iv "forked\|killing" | sed "s/^/  $name log: /"
}

# WaitVisible NAME EXCEPT SECONDS: the id of a mapped window called NAME other than EXCEPT.
WaitVisible() {
    local id
    for _ in $(seq $(($3 * 10))); do
        id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | grep -vx "$2" | head -n 1)
        [ -n "$id" ] && echo "$id" && return 0
        sleep 0.1
    done
    return 1
}

# SettingsDialogSavesFolder FOLDER: the user opens xscreensaver-settings, presses Settings... for
# Sorvane (the selected program), types FOLDER under "Image folder" and saves. True once
# ~/.xscreensaver holds the command with the folder.
SettingsDialogSavesFolder() {
    local settings main dialog saved=1
    "${AS_USER[@]}" xscreensaver-settings >"$work/settings.log" 2>&1 &
    settings=$!
    CLEANUP+=("kill $settings 2>/dev/null")
    # Both windows have this title; the settings one is mapped only once it is opened. With no
    # window manager, the button, the field and Save are found at their places in the dialogs'
    # layout: Settings... at three quarters of the main window's width, the folder's field at the
    # top of the dialog, Save in its bottom right corner, below the folder, the single picture,
    # the check boxes, the size and the description.
    main=$(WaitVisible "^XScreenSaver: Sorvane Settings$" "" 20)
    MAIN_WIDTH=$([ -n "$main" ] && xwininfo -id "$main" | awk '/Width:/ { print $2 }')
    # A window that has just appeared may not take a click yet: click again until it answers.
    for _ in 1 2 3 4 5; do
        [ -n "$main" ] || break
        xdotool mousemove --window "$main" $((MAIN_WIDTH * 77 / 100)) 630 click 1
        dialog=$(WaitVisible "^XScreenSaver: Sorvane Settings$" "$main" 3) && break
    done
    if [ -n "$dialog" ]; then
        xdotool windowmove --sync "$dialog" 0 0 windowfocus --sync "$dialog"
        local size
        size=$(xwininfo -id "$dialog" | awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print w, h }')
        xdotool mousemove --window "$dialog" 205 61 click 1 type --delay 20 "$1"
        for _ in 1 2 3 4 5; do
            xdotool mousemove --window "$dialog" $((${size% *} - 57)) $((${size#* } - 20)) click 1
            # The file wraps the long command over lines; compare it without the white space.
            for _ in $(seq 30); do
                tr -d ' \t\\\n' <"$home/.xscreensaver" | grep -qF "sorvane-root-images$1" && saved=0 && break
                sleep 0.1
            done
            [ $saved = 0 ] && break
        done
    fi
    Screenshot "$work/settings.png"
    kill $settings 2>/dev/null
    wait $settings 2>/dev/null
    return $saved
}

XscreensaverSettings "sorvane -root"
XscreensaverShowsRain bare-name

# The settings dialog reads the installed sorvane.xml, offers the folder chooser and saves the
# folder into the command; the daemon then runs the saver on the user's own folder.
Check "the settings dialog saves the image folder into ~/.xscreensaver" SettingsDialogSavesFolder "$home/mine"
# Its main window shows the first and last paragraphs of the description, each on one line: they
# are short, so it is no wider for Sorvane than for the other savers (1169 pixels here).
Check "xscreensaver-settings is not widened by the description (${MAIN_WIDTH:-no} pixels wide)" \
    eval '[ -n "$MAIN_WIDTH" ] && [ "$MAIN_WIDTH" -le 1200 ]'
sed -i 's/^fade:.*/fade: False/; s/^unfade:.*/unfade: False/' "$home/.xscreensaver"
XscreensaverShowsRain own-folder
Check "own-folder: the folder reached the saver ($(cat "$work/own-folder.cmdline" 2>/dev/null))" \
    grep -qF -- "-images $home/mine" "$work/own-folder.cmdline"

# The check box's option as xscreensaver passes it: a folder of the user's photos, as they are.
XscreensaverSettings "sorvane -root -pictures -images $home/photos"
XscreensaverShowsRain photos
Check "photos: -pictures reached the saver ($(cat "$work/photos.cmdline" 2>/dev/null))" \
    grep -qF -- "-pictures -images $home/photos" "$work/photos.cmdline"

# AnswerBox PID WHAT: checks that the saver's message appears and clicks it until the saver
# has ended; sets CODE to its exit code ("running" when it had to be killed).
AnswerBox() {
    local pid=$1 box
    box=$(WaitWindow Sorvane 10)
    Check "$2: the message appears" [ -n "$box" ]
    # A window found by its name may not take clicks yet on a loaded machine: click again while it
    # is still up.
    CODE=running
    for _ in 1 2 3 4 5; do
        [ -n "$box" ] && ClickOk ${box#* }
        WaitExit "$pid" 2
        [ "$CODE" = running ] || break
    done
    [ "$CODE" = running ] && kill "$pid"
}

# The folder is what the saver reads: a broken picture in it is the one refused.
"${AS_USER[@]}" sorvane -images "$home/broken" >/dev/null 2>"$work/err" &
AnswerBox $! "-images with a broken picture"
Check "-images with a broken picture: exit code 1 (got $CODE)" [ "$CODE" = 1 ]
Check "-images with a broken picture: the error names the file in that folder" \
    grep -qF "cannot load image $home/broken/bad.bmp" "$work/err"

# The saver run by hand with the folder of the user's own picture: rain, and SIGTERM ends it.
"${AS_USER[@]}" sorvane -images "~/depth" >/dev/null 2>"$work/err" &
pid=$!
WaitRain "$work/direct.png" 20
Check "-images ~/depth run by hand: green rain ($GREEN green pixels)" [ $? = 0 ]
kill -TERM $pid
WaitExit $pid 5
[ "$CODE" = running ] && kill -KILL $pid
Check "-images ~/depth run by hand: SIGTERM ends it with exit code 0 (got $CODE)" [ "$CODE" = 0 ]

# Missing and empty folders: the no-images message names the folder, made absolute from the
# current folder, and the saver ends with exit code 2 once the message is dismissed.
for what in missing empty; do
    case $what in
    missing) given=absent ;;
    empty) given=empty/ ;;
    esac
    (cd "$home" && exec "${AS_USER[@]}" sorvane -images "$given") >/dev/null 2>"$work/err" &
    AnswerBox $! "$what folder"
    Check "$what folder: exit code 2 after the message (got $CODE)" [ "$CODE" = 2 ]
    Check "$what folder: the message names $home/${given%/}" \
        grep -qF "No images found, please create folder $home/${given%/} and place at least one" "$work/err"
done

# One picture of the user's, by hand: rain; one that is no picture: a run-time error naming it.
"${AS_USER[@]}" sorvane -pictures -image "~/photos/kind.jpg" >/dev/null 2>"$work/err" &
pid=$!
WaitRain "$work/single.png" 20
Check "-pictures -image ~/photos/kind.jpg: green rain ($GREEN green pixels)" [ $? = 0 ]
kill -TERM $pid
WaitExit $pid 5
[ "$CODE" = running ] && kill -KILL $pid
printf 'no picture' >"$home/photos/junk.png"
"${AS_USER[@]}" sorvane -pictures -image "$home/photos/junk.png" >/dev/null 2>"$work/err" &
AnswerBox $! "-pictures -image of a file that is no picture"
Check "-pictures -image of a file that is no picture: exit code 1 (got $CODE)" [ "$CODE" = 1 ]
Check "-pictures -image of a file that is no picture: the error names it" \
    grep -qF "cannot load image $home/photos/junk.png: it is not a PNG" "$work/err"

"${AS_USER[@]}" sorvane -images >/dev/null 2>"$work/err"
code=$?
Check "-images without a folder: exit code 1 (got $code)" [ "$code" = 1 ]
Check "-images without a folder: a usage error ($(head -n 1 "$work/err"))" \
    eval 'head -n 1 "$work/err" | grep -qxF "sorvane: -images needs a folder: -images DIR" &&
        sed -n 2p "$work/err" | grep -q "^usage: sorvane "'

# ---- mate-screensaver, as a MATE user meets it: the theme named after the installed desktop
# entry, the daemon in a session bus of the user's own, activated and deactivated by its command.
if command -v mate-screensaver >/dev/null; then
    # The session's bus address is known only inside dbus-run-session; it is written out for the
    # commands sent from here.
    bus_file=$home/bus
    "${AS_USER[@]}" dbus-run-session -- sh -c '
        gsettings set org.mate.screensaver mode single &&
        gsettings set org.mate.screensaver themes "[\"screensavers-sorvane\"]" &&
        gsettings set org.mate.screensaver lock-enabled false &&
        echo "$DBUS_SESSION_BUS_ADDRESS" >"$1" &&
        exec mate-screensaver --no-daemon --debug' sh "$bus_file" >"$work/mate.log" 2>&1 &
    mate_session=$!
    CLEANUP+=("kill $mate_session 2>/dev/null")
    MateCommand() { "${AS_USER[@]}" DBUS_SESSION_BUS_ADDRESS="$(cat "$bus_file" 2>/dev/null)" mate-screensaver-command "$@"; }
    for _ in $(seq 100); do
        [ -s "$bus_file" ] && MateCommand --query >/dev/null 2>&1 && break
        sleep 0.1
    done
    Check "mate-screensaver answers in the user's session" MateCommand --query
    MateCommand --activate >/dev/null 2>&1
    WaitRain "$work/mate.png" 30
    Check "mate-screensaver: green rain after --activate ($GREEN green pixels)" [ $? = 0 ]
    saver=$(SaverUnder "$mate_session")
    command_line=$([ -n "$saver" ] && tr '\0' ' ' <"/proc/$saver/cmdline")
    Check "mate-screensaver: it runs the desktop entry's command ($command_line)" \
        [ "$command_line" = "/usr/libexec/xscreensaver/sorvane --root " ]
    MateCommand --deactivate >/dev/null 2>&1
    Check "mate-screensaver: the saver has ended after --deactivate" WaitGone "${saver:-0}" 1
    Check "mate-screensaver: no window of the saver left ($(SaverWindows))" WaitNoSaverWindow 1
    # The daemon hides its window after the saver has gone: the rain may show for a moment.
    for _ in 1 2 3 4; do
        green=$(ShotGreenPixels "$work/mate-after.png")
        [ "$green" -lt 100 ] && break
        sleep 0.25
    done
    Check "mate-screensaver: no rain left on the screen within a second ($green green pixels)" [ "$green" -lt 100 ]
    # The user's settings file, read by the saver that MATE starts with no option: a folder it
    # names that is not there is named in the message drawn in MATE's window, in place of the rain
    # of the samples beside the saver.
    UserSettings "images = ~/not-there"
    MateCommand --activate >/dev/null 2>&1
    WaitCountAbove 1000 30 ShotPixelsWhere "$work/mate-settings.png" 1280x900+0+0 'r > 0.5 && g > 0.5 && b > 0.5'
    light=$COUNT
    green=$(GreenPixels "$work/mate-settings.png")
    Check "mate-screensaver, settings file: a message in place of the rain ($light light, $green green pixels)" \
        eval '[ "$light" -gt 1000 ] && [ "$green" -lt 100 ]'
    saver=$(SaverUnder "$mate_session")
    Check "mate-screensaver, settings file: no option of the file on the command line ($([ -n "$saver" ] &&
        tr '\0' ' ' <"/proc/$saver/cmdline"))" \
        eval '[ -n "$saver" ] && ! tr "\0" " " <"/proc/$saver/cmdline" | grep -q -- "-images"'
    MateCommand --deactivate >/dev/null 2>&1
    Check "mate-screensaver, settings file: the saver has ended after --deactivate" WaitGone "${saver:-0}" 5
    Check "mate-screensaver, settings file: the message names the folder, from the home folder" \
        grep -qF "No images found, please create folder $home/not-there and place" "$work/mate.log"
    rm "$home/.config/sorvane/sorvane.conf"
    MateCommand --exit >/dev/null 2>&1
    WaitExit "$mate_session" 5
    [ "$CODE" = running ] && kill "$mate_session"
    grep -iE "sorvane|job" "$work/mate.log" | grep -v "^\[" | sed 's/^/  mate-screensaver log: /'
else
    Fail "mate-screensaver is not installed (scripts/setup test installs it)"
fi

# ---- Remove: nothing of the package is left.
apt-get remove -y -q --purge sorvane >"$work/remove.log" 2>&1
Check "apt-get removes the package" sh -c '! dpkg-query -W -f="\${Status}" sorvane 2>/dev/null | grep -q "ok installed"'
Check "dpkg listed the installed files" [ -s "$work/installed" ]
left=0
while IFS= read -r path; do
    [ -e "$path" ] || [ -L "$path" ] || continue
    # Shared folders such as /usr/bin stay: they belong to other packages as well.
    if [ -d "$path" ] && [ ! -L "$path" ] &&
        dpkg-query -S "$path" 2>/dev/null | sed 's/: .*//' | tr ', ' '\n\n' | grep -v '^$' | grep -qvx sorvane; then
        continue
    fi
    echo "  left behind: $path"
    left=$((left + 1))
done <"$work/installed"
Check "no file of the package is left ($left left)" [ "$left" = 0 ]
Check "/usr/lib/sorvane is gone" [ ! -e /usr/lib/sorvane ]

[ -n "${SORVANE_SHOTS:-}" ] && cp "$work"/*.png "$SORVANE_SHOTS"/
Summary
