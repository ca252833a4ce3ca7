#!/usr/bin/env bash
# End-to-end checks of the Linux saver on a virtual 1920 x 1080 display: it rains, a click ends
# it, a key does not, no images and bad images end it with their messages on its screen, help,
# the version, usage errors and a settings file in error answer without a display, and a host's
# window is drawn into and nothing else.
# Usage: linux_e2e.sh BUILD_DIR HOST_WINDOW_PROGRAM
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
build=$1
host_window=$2
work=$(mktemp -d)
CLEANUP+=("rm -rf '$work'")

StartXvfb 1920x1080 || exit 1

# Endings are waited for up to 10 s: a limit that only tells a hang, not a speed to be met; the
# time each took is printed (the benchmarks measure speed).

# It rains, a key press or pointer motion changes nothing, a click ends it cleanly.
dir=$(SaverFolder "$build" samples)
"$dir/sorvane" 2>"$work/err" &
pid=$!
# Waited for until it holds what is checked (a first shot with some rain may hold little, just
# after the start or a flash); 30 s only tell a hang.
WaitCountAbove 1000 30 ShotGreenPixels "$work/rain.png"
Check "the screen holds green rain ($COUNT green pixels)" [ "$COUNT" -gt 1000 ]
xdotool key space key Return key Escape mousemove 400 300 mousemove 900 700
# A negative check: the frames drawn after the input show that the saver read it and carried on.
Check "a key press and pointer motion do not end it" DrawsOn $pid "$work/keys" 10
xdotool click 1
TimedExit $pid 10
Check "a click ends it with exit code 0 (exit $CODE after $MS ms)" [ "$CODE" = 0 ]
Check "nothing on stderr after a clean run" [ ! -s "$work/err" ]

# Glyphs kept between runs in the user's cache: the first run writes them; later runs take them in,
# and a run that has rendered nothing new leaves the file as it was (the same file: its inode, time
# and size). The one image is of one gray level, so every character of every run is of one size,
# which the first glyph drawn renders whole: once a run has shown rain, it has drawn all it will
# ever draw, and it takes the file in before it ends whenever it is ended.
cache=$work/cache
kept=$cache/sorvane/glyphs
dir=$(SaverFolder "$build" empty)
{ printf 'P5 256 256 255\n'; head -c 65536 /dev/zero | tr '\0' '\200'; } >"$work/flat.pgm"
"$build/sorvane-tool" convert "$work/flat.pgm" "$dir/SorvaneBMP/flat.bmp" >/dev/null
RunKeepingGlyphs() { # a run of the saver with the test's cache, ended by a click once it rains; sets CODE
    XDG_CACHE_HOME=$cache "$dir/sorvane" 2>"$work/err" &
    local pid=$!
    WaitGreen "$work/kept.png" 10
    xdotool click 1
    WaitExit $pid 10
    [ "$CODE" = running ] && kill $pid
}
RunKeepingGlyphs
Check "the first run keeps its glyphs in \$XDG_CACHE_HOME/sorvane/glyphs ($(stat -c %s "$kept" 2>/dev/null) bytes)" \
    eval '[ "$CODE" = 0 ] && [ -s "$kept" ]'
cp "$kept" "$work/first-glyphs"
before=$(stat -c '%i %Y %s' "$kept")
RunKeepingGlyphs
Check "a later run takes the kept glyphs in and has nothing to add (exit $CODE)" \
    eval '[ "$CODE" = 0 ] && [ "$(stat -c "%i %Y %s" "$kept")" = "$before" ]'
# A damaged file is passed over: the saver rains as ever and writes a sound one in its place.
head -c 5000 /dev/urandom >"$kept"
RunKeepingGlyphs
Check "a damaged glyph file changes nothing: rain, exit 0 (got $CODE), nothing on stderr" \
    eval '[ "$CODE" = 0 ] && [ ! -s "$work/err" ] && [ -n "$GREEN" ] && [ "$GREEN" -gt 100 ]'
Check "a damaged glyph file is written anew, as the first run wrote it ($(stat -c %s "$kept") bytes)" \
    cmp -s "$kept" "$work/first-glyphs"
Check "nothing is left beside the glyph file" [ "$(ls "$cache/sorvane")" = glyphs ]

# No images: the message on screen and on stderr, exit code 2 once it is dismissed.
for what in empty missing; do
    dir=$(SaverFolder "$build" $what)
    "$dir/sorvane" 2>"$work/err" &
    pid=$!
    box=$(WaitWindow Sorvane 10)
    Check "$what folder: the message appears, its window named Sorvane" [ -n "$box" ]
    [ -n "$box" ] && ClickOk ${box#* }
    WaitExit $pid 5; code=$CODE
    [ "$code" = running ] && kill $pid
    Check "$what folder: exit code 2 after the message (got $code)" [ "$code" = 2 ]
    Check "$what folder: the message names the folder" \
        grep -qF "No images found, please create folder $dir/SorvaneBMP and place at least one" "$work/err"
    [ "$code" = 2 ] || sed 's/^/  its stderr: /' "$work/err"
done

# SIGTERM still ends it while the message is up.
dir=$(SaverFolder "$build" empty)
"$dir/sorvane" 2>/dev/null &
pid=$!
box=$(WaitWindow Sorvane 10)
Check "SIGTERM: the no-images message is up first" [ -n "$box" ]
kill -TERM $pid
TimedExit $pid 10
[ "$CODE" = running ] && kill -KILL $pid
Check "SIGTERM while the no-images message is up: exit code 2 (exit $CODE after $MS ms)" [ "$CODE" = 2 ]

# A bad image: a run-time error naming the file and the reason on the screen and on stderr, exit
# code 1 once the message is dismissed.
dir=$(SaverFolder "$build" empty)
printf 'BM not really an image' >"$dir/SorvaneBMP/bad.bmp"
"$dir/sorvane" 2>"$work/err" &
pid=$!
box=$(WaitWindow Sorvane 10)
Check "a bad image: the run-time error appears, its window named Sorvane" [ -n "$box" ]
[ -n "$box" ] && ClickOk ${box#* }
WaitExit $pid 5; code=$CODE
[ "$code" = running ] && kill $pid
Check "a bad image ends it with exit code 1 (got $code)" [ "$code" = 1 ]
Check "the run-time error names the file and the reason ($(cat "$work/err"))" \
    grep -q "run-time error: cannot load image .*bad.bmp: .*too short" "$work/err"

# No font: a clear run-time error before any window opens.
echo '<fontconfig></fontconfig>' >"$work/fonts.conf"
dir=$(SaverFolder "$build" samples)
FONTCONFIG_FILE="$work/fonts.conf" "$dir/sorvane" 2>"$work/err" &
pid=$!
WaitExit $pid 5; code=$CODE
[ "$code" = running ] && kill $pid
Check "no font: exit code 1 (got $code)" [ "$code" = 1 ]
Check "no font: the error says so ($(cat "$work/err"))" grep -q "run-time error: no font found" "$work/err"

# No display: a run-time error on stderr, not rain (or a message) drawn where no one sees it.
for what in samples empty; do
    dir=$(SaverFolder "$build" $what)
    env -u DISPLAY -u WAYLAND_DISPLAY "$dir/sorvane" 2>"$work/err" &
    pid=$!
    WaitExit $pid 5; code=$CODE
    [ "$code" = running ] && kill $pid
    Check "no display, $what folder: exit code 1 (got $code)" [ "$code" = 1 ]
    Check "no display, $what folder: the error says so ($(tail -n 1 "$work/err"))" \
        grep -q "run-time error: cannot open a display" "$work/err"
done

# The conventions every program answers, with no display needed: help and the version on stdout
# and exit code 0; a usage error on stderr reads as one (the usage after it, no run-time error),
# exit code 1; every other switch starts the rain.
dir=$(SaverFolder "$build" samples)
NoDisplay() { timeout 10 env -u DISPLAY -u WAYLAND_DISPLAY "$dir/sorvane" "$@" >"$work/out" 2>"$work/err"; }
for asked in --help -h -HELP /help; do
    NoDisplay $asked
    code=$?
    Check "$asked: the usage on stdout, exit code 0 (got $code; $(head -c 100 "$work/err"))" \
        eval '[ "$code" = 0 ] && grep -q "^usage: sorvane " "$work/out" && grep -q -- "-images DIR  " "$work/out" &&
            [ ! -s "$work/err" ]'
done
NoDisplay --version
code=$?
Check "--version: $(cat "$work/out"), exit code 0 (got $code)" \
    eval '[ "$code" = 0 ] && grep -qxE "sorvane [0-9]+\.[0-9]+\.[0-9]+" "$work/out" && [ ! -s "$work/err" ]'
for line in "-images|-images needs a folder: -images DIR" "--scale abc|\"abc\" is not a scale: --scale takes" \
    "-window-id 12x|\"12x\" is not a window id"; do
    IFS='|' read -r arguments said <<<"$line"
    NoDisplay $arguments
    code=$?
    Check "$arguments: a usage error, exit code 1 (got $code): $(head -n 1 "$work/err")" \
        eval '[ "$code" = 1 ] && head -n 1 "$work/err" | grep -qF "sorvane: $said" && sed -n 2p "$work/err" | grep -q "^usage: sorvane " &&
            ! grep -qi "run-time error" "$work/err" && [ ! -s "$work/out" ]'
done
# A settings file in error: told with the file and the line, before any display, exit code 1;
# help still answers.
settings=$work/config/sorvane/sorvane.conf
mkdir -p "$(dirname "$settings")"
printf '# mine\nimages = /srv/depth\nshape = round\n' >"$settings"
XDG_CONFIG_HOME=$work/config NoDisplay
code=$?
Check "a settings file in error: exit code 1 (got $code): $(cat "$work/err")" \
    eval '[ "$code" = 1 ] && [ "$(cat "$work/err")" = "sorvane: $settings:3: \"shape\" is not a setting (the settings are images, image, pictures, scale and span)" ]'
XDG_CONFIG_HOME=$work/config NoDisplay --help
Check "a settings file in error: --help still answers (exit code $?)" grep -q "^usage: sorvane " "$work/out"
"$dir/sorvane" --frobnicate -s /x -Version2 2>"$work/err" &
pid=$!
WaitCountAbove 1000 30 ShotGreenPixels "$work/other-switches.png"
Check "switches it does not know start the rain ($COUNT green pixels)" [ "$COUNT" -gt 1000 ]
xdotool click 1
TimedExit $pid 10
Check "and a click ends it (exit $CODE)" [ "$CODE" = 0 ]

# Hosted: drawing into a window that a host made, and nowhere else; SIGTERM ends it cleanly, and
# so does the host destroying its window (no X error). Hosted, a message never takes a window of its own (the host
# holds keyboard and pointer) but text in the host's window until the host ends the saver.
# StartHost: a host window at 480x360+200+150; sets HOST (its process) and HOST_WINDOW.
StartHost() {
    : >"$work/host"
    "$host_window" 200 150 480 360 >"$work/host" &
    HOST=$!
    CLEANUP+=("kill $HOST 2>/dev/null")
    for _ in $(seq 50); do [ -s "$work/host" ] && break; sleep 0.1; done
    HOST_WINDOW=$(cat "$work/host")
}
NoXError() { ! grep -q "X Error" "$work/err"; }

StartHost
dir=$(SaverFolder "$build" samples)
XSCREENSAVER_WINDOW=$HOST_WINDOW "$dir/sorvane" 2>"$work/err" &
pid=$!
WaitGreen "$work/hosted.png" 10 480x360+200+150
inside=$(GreenPixels "$work/hosted.png" 480x360+200+150)
all=$(GreenPixels "$work/hosted.png")
Check "hosted: green rain inside the host's window ($inside pixels)" [ "$inside" -gt 100 ]
Check "hosted: nothing drawn outside it ($((all - inside)) pixels)" [ "$all" -eq "$inside" ]
kill -TERM $pid
TimedExit $pid 10
[ "$CODE" = running ] && kill -KILL $pid
Check "hosted: SIGTERM ends it with exit code 0 (exit $CODE after $MS ms)" [ "$CODE" = 0 ]

XSCREENSAVER_WINDOW=$HOST_WINDOW "$dir/sorvane" 2>"$work/err" &
pid=$!
WaitGreen "$work/hosted.png" 10 480x360+200+150
kill $HOST
TimedExit $pid 10
Check "hosted: the host's window destroyed ends it with exit code 0 (got $CODE after $MS ms)" [ "$CODE" = 0 ]
Check "hosted: no X error when the host's window is gone ($(head -c 300 "$work/err"))" NoXError

# HostedMessage WHAT: the message as light text inside the host's window, and no window named after
# its caption.
# Light is every channel above half; counted with whole-image operations, as -fx takes tens of
# seconds over a full screen on a loaded machine.
LightIn() { # LightIn FILE: how many light pixels
    convert "$1" -separate -evaluate-sequence min -threshold 50% -format '%[fx:round(mean * w * h)]' info:
}
ShotLightInHost() { Screenshot "$work/message.png" && convert "$work/message.png" -crop 480x360+200+150 +repage "$work/host-area.png" && LightIn "$work/host-area.png"; }
HostedMessage() {
    local what=$1 text outside
    WaitCountAbove 300 10 ShotLightInHost
    text=$COUNT
    convert "$work/message.png" -fill black -draw "rectangle 200,150 679,509" "$work/outside.png"
    outside=$(LightIn "$work/outside.png")
    Check "hosted, $what: the message is drawn as text in the host's window ($text pixels)" [ "$text" -gt 300 ]
    Check "hosted, $what: and nowhere else ($outside pixels)" [ "$outside" = 0 ]
    Check "hosted, $what: no window named Sorvane" eval '! xwininfo -root -tree | grep -qF "\"Sorvane\""'
}

# MessageCentredIn WxH+X+Y: prints 1 when a screenshot shows the light text centred in that area
# (the middle of the box around all of it within 10 pixels of the area's), else 0.
MessageCentredIn() {
    local width height x y middle
    IFS='x+' read -r width height x y <<<"$1"
    Screenshot "$work/relaid.png"
    middle=$(convert "$work/relaid.png" -colorspace gray -threshold 50% -trim \
        -format '%[fx:page.x + w / 2] %[fx:page.y + h / 2]' info: 2>/dev/null)
    awk -v m="$middle" -v cx=$((x + width / 2)) -v cy=$((y + height / 2)) \
        'BEGIN { split(m, p, " "); d = p[1] - cx; e = p[2] - cy; print (d * d + e * e <= 100) ? 1 : 0 }'
}

for ending in SIGTERM host-gone; do
    StartHost
    dir=$(SaverFolder "$build" empty)
    XSCREENSAVER_WINDOW=$HOST_WINDOW "$dir/sorvane" 2>"$work/err" &
    pid=$!
    HostedMessage "no images ($ending)"
    Check "hosted, no images: the message on stderr" grep -qF "No images found" "$work/err"
    # That it stays up is seen as it answers the host: the host's window made smaller, the
    # message is laid out again in the middle of it.
    xdotool windowsize "$HOST_WINDOW" 400 300
    Check "hosted, no images: it stays up, and follows the host's window to 400 x 300" \
        WaitCountAbove 0 10 MessageCentredIn 400x300+200+150
    if [ $ending = SIGTERM ]; then kill -TERM $pid; else kill $HOST; fi
    TimedExit $pid 10
    Check "hosted, no images, $ending: exit code 2 (got $CODE after $MS ms)" [ "$CODE" = 2 ]
    Check "hosted, no images, $ending: no X error" NoXError
    kill $HOST 2>/dev/null
done

StartHost
dir=$(SaverFolder "$build" empty)
printf 'BM not really an image' >"$dir/SorvaneBMP/bad.bmp"
XSCREENSAVER_WINDOW=$HOST_WINDOW "$dir/sorvane" 2>"$work/err" &
pid=$!
HostedMessage "a bad image"
kill -TERM $pid
TimedExit $pid 10
Check "hosted, a bad image: exit code 1 on SIGTERM (got $CODE)" [ "$CODE" = 1 ]
Check "hosted, a bad image: the error on stderr" grep -q "run-time error: cannot load image" "$work/err"
kill $HOST 2>/dev/null

Summary
