#!/usr/bin/env bash
# End-to-end checks of the saver on Wayland with no X server, on one output: sway's headless back
# end (software rendering, no input devices), the saver started with WAYLAND_DISPLAY only. It rains
# over the whole output and its bar (grim screenshots) with no pointer over it, keys do nothing, a
# click, SIGTERM and SIGINT end it with exit code 0, and so does the compositor's end (the
# connection closing). Its glyphs are kept between runs in the user's cache, as on X11. With no
# images (or a bad one) the message is on its surface until a click, Return, keypad Enter, Space or
# Escape ends it with exit code 2 (or 1), another key does not, and it follows a new output size; a
# buffer that cannot be had for a new size is a run-time error shown on the buffers it still has.
# Usage: wayland_e2e.sh BUILD_DIR VIRTUAL_POINTER_PROGRAM VIRTUAL_KEYBOARD_PROGRAM
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
build=$1
virtual_pointer=$2
virtual_keyboard=$3
. "$here/wayland_lib.sh"

# LightMiddle FILE: "X,Y", the middle of the box around the light pixels, to the nearest 10 pixels.
# The corner where the pointer sits is left out: sway shows its own pointer again for a while when
# an output changes size.
LightMiddle() {
    convert "$1" -fill black -draw "rectangle 0,0 299,299" -separate -background white -compose darken -flatten -threshold 60% -trim \
        -format '%[fx:round((page.x + w / 2) / 10) * 10],%[fx:round((page.y + h / 2) / 10) * 10]' info:
}

# No compositor and no X server (none named, or a dead one): the plain no-display error, not a
# saver running where no one sees it.
for display in "" :7913; do
    timeout 10 env -i PATH="$PATH" XDG_RUNTIME_DIR="$runtime" DISPLAY="$display" "$build/sorvane" \
        >/dev/null 2>"$work/err"
    code=$?
    Check "no display (DISPLAY='$display'): exit code 1 (got $code)" [ "$code" = 1 ]
    Check "no display (DISPLAY='$display'): a clear message" \
        grep -q "run-time error: cannot open a display: .* no Wayland compositor answers" "$work/err"
done

StartSway "output HEADLESS-1 resolution 1280x720
$BarConfig" || exit 1
PlugPointer || exit 1
PlugKeyboard || exit 1
Check "the bar shows before the saver" Poll 10 eval '[ "$(Shot "$work/bar.png" && Magenta "$work/bar.png")" -gt 10000 ]'

# It rains over the whole output and the bar, with no pointer over it; keys do nothing, a click
# ends it.
StartSaver samples
Check "a screenshot shows green rain" Poll 20 ShotHas "$work/rain.png" "" 1000 GreenPixels
Check "no pixel of the bar is left ($(Magenta "$work/rain.png") magenta)" [ "$(Magenta "$work/rain.png")" = 0 ]
# The output's size, not a stand-in size.
green=$(GreenPixels "$work/rain.png" 560x720+720+0)
Check "the rain spreads over the right half too ($green green pixels there)" [ "$green" -gt 100 ]
AsUser swaymsg seat - cursor set 100 100 >/dev/null
Check "no pointer over the rain" Poll 5 NoPointerAt "$work/pointer.png" "" 100 100
AsUser wtype -k space -k Return -k Escape -k q
# A negative check: the frames it goes on drawing after the keys show that it read them and
# carried on.
Check "keys do not end it" DrawsOn $PID "$work/keys" 10 Shot
Click 100 100
EndCheck "a click" 0
Check "nothing on stderr after a clean run" [ ! -s "$work/err" ]
[ -s "$work/err" ] && cat "$work/err"

# A new size from the compositor: the surface follows it, and SIGTERM still ends it.
StartSaver samples
Poll 20 ShotHas "$work/before.png" "" 1000 GreenPixels
AsUser swaymsg output HEADLESS-1 resolution 1600x900 >/dev/null
Check "after a size change the rain still covers the bar" \
    Poll 10 eval 'Shot "$work/resized.png" && [ "$(identify -format %w "$work/resized.png")" = 1600 ] && [ "$(Magenta "$work/resized.png")" = 0 ]'
kill -TERM $PID
EndCheck "SIGTERM" 0
AsUser swaymsg output HEADLESS-1 resolution 1280x720 >/dev/null

StartSaver samples
Poll 20 ShotHas "$work/before.png" "" 1000 GreenPixels
kill -INT $PID
EndCheck "SIGINT" 0

# Glyphs kept between runs in the user's cache ($HOME/.cache/sorvane/glyphs), as on X11: the first
# run writes them when it ends; a later run reads them beside its first frames and takes them in, so
# that the file it leaves holds at least what the first run's held. A later run that had not taken
# them in would write back the few sizes of its own first frames alone. One image, so that both
# runs draw the same sizes; the first rains for a while so that it renders many.
kept=$work/.cache/sorvane/glyphs
rm -rf "$work/.cache"
glyph_dir=$(SaverFolder "$build" empty)
cp "$build/SorvaneBMP/word.bmp" "$glyph_dir/SorvaneBMP/"
chmod -R a+rX "$glyph_dir"
StartAsUser "$glyph_dir/sorvane" >"$work/out" 2>"$work/err"
Poll 20 ShotHas "$work/kept-1.png" "" 1000 GreenPixels
sleep 3
kill -TERM $PID
EndCheck "SIGTERM (the first run keeping glyphs)" 0
first_size=$(stat -c %s "$kept" 2>/dev/null || echo 0)
Check "the first run keeps its glyphs in \$HOME/.cache/sorvane/glyphs ($first_size bytes)" [ "$first_size" -gt 100000 ]
StartAsUser "$glyph_dir/sorvane" >"$work/out" 2>"$work/err"
Check "a run with kept glyphs rains" Poll 20 ShotHas "$work/kept-2.png" "" 1000 GreenPixels
Click 100 100
EndCheck "a click (a run with kept glyphs)" 0
second_size=$(stat -c %s "$kept" 2>/dev/null || echo 0)
Check "a later run takes the kept glyphs in: the file it leaves holds all it found ($second_size bytes, $first_size before)" \
    [ "$second_size" -ge "$first_size" ]
Check "nothing is left beside the glyph file" [ "$(ls "$work/.cache/sorvane")" = glyphs ]
Check "nothing on stderr with kept glyphs" [ ! -s "$work/err" ]

# A DISPLAY where no X server answers (a session's stale variable): Wayland all the same, through
# the saver's own layer surfaces, not a window that some other library opens on the compositor.
StartSaver samples DISPLAY=:7913 WAYLAND_DEBUG=1
Check "with a dead DISPLAY it still rains on Wayland" Poll 20 ShotHas "$work/dead-display.png" "" 1000 GreenPixels
Check "with a dead DISPLAY the saver's own layer surface shows it" grep -q "zwlr_layer_shell_v1@[0-9]*.get_layer_surface" "$work/err"
kill -TERM $PID
EndCheck "SIGTERM (dead DISPLAY)" 0

# A Wayland session with an X server beside it (Xwayland, as on Plasma and on sway): the saver draws
# on the compositor, over every output at its density, not in one X window that Xwayland would show
# on one output, enlarged. A host's window is an X11 one: with -root it draws on the X server.
StartXvfb 640x480 || exit 1
xserver=$DISPLAY
unset DISPLAY
StartSaver samples DISPLAY="$xserver" WAYLAND_DEBUG=1
Check "with an X server beside the compositor it rains on Wayland" Poll 20 ShotHas "$work/beside-x.png" "" 1000 GreenPixels
Check "with an X server beside the compositor its layer surface shows it" grep -q "zwlr_layer_shell_v1@[0-9]*.get_layer_surface" "$work/err"
kill -TERM $PID
EndCheck "SIGTERM (an X server beside)" 0
StartAsUser env DISPLAY="$xserver" "$SAVER_DIR/sorvane" -root >"$work/out" 2>"$work/err"
Check "hosted (-root) beside the compositor it rains on the X server" \
    Poll 20 eval 'DISPLAY="$xserver" import -window root "$work/root.png" && [ "$(GreenPixels "$work/root.png")" -gt 1000 ]'
Check "hosted (-root) beside the compositor no surface of its own is on the output" NoSaverSurface HEADLESS-1
kill -TERM $PID
EndCheck "SIGTERM (hosted beside the compositor)" 0

# No images: the message on the saver's own surface and on stderr; a click or one of the four keys
# (pressed with the codes a real keyboard gives them) dismisses it, SIGTERM ends it too. Another key
# does not: the message is still up after it, and answers the click that follows.
for how in click Return KP_Enter space Escape q-then-click SIGTERM; do
    StartSaver empty WAYLAND_DEBUG=1
    Check "no images ($how): the message is on the screen" \
        Poll 10 ShotHas "$work/message-$how.png" "" 500 LightPixels
    case $how in
    click) Click 100 100 ;;
    Return) AsUser "$virtual_keyboard" 28 ;;
    KP_Enter) AsUser "$virtual_keyboard" 96 ;;
    space) AsUser "$virtual_keyboard" 57 ;;
    Escape) AsUser "$virtual_keyboard" 1 ;;
    q-then-click)
        # Once its protocol log shows the key read, it is still up a second later.
        AsUser "$virtual_keyboard" 16
        Poll 10 grep -qE "wl_keyboard@[0-9]+\.key\([0-9]+, [0-9]+, 16, 1\)" "$work/err"
        WaitExit $PID 1
        Check "no images: q, read, does not answer the message (still $CODE)" [ "$CODE" = running ]
        Click 100 100
        ;;
    SIGTERM) kill -TERM $PID ;;
    esac
    EndCheck "no images: $how" 2
    Check "no images ($how): the message names the folder on stderr" \
        grep -qF "No images found, please create folder $SAVER_DIR/SorvaneBMP and place at least one" "$work/err"
done

# The message follows a new size: laid out again across the middle of the larger surface.
StartSaver empty
Poll 10 ShotHas "$work/message-before.png" "" 500 LightPixels
AsUser swaymsg output HEADLESS-1 resolution 1600x900 >/dev/null
Check "no images: after a size change the message is in the middle again" \
    Poll 10 eval 'Shot "$work/message-resized.png" && [ "$(LightMiddle "$work/message-resized.png")" = 800,450 ]'
Click 100 100
EndCheck "no images, after a size change: a click" 2
AsUser swaymsg output HEADLESS-1 resolution 1280x720 >/dev/null

# A bad image: the run-time error on the surface and on stderr, exit code 1 once dismissed.
StartSaver bad
Check "a bad image: the error is on the screen" Poll 10 ShotHas "$work/error.png" "" 500 LightPixels
Click 100 100
EndCheck "a bad image: a click" 1
Check "a bad image: the error is on stderr" grep -q "run-time error: cannot load image .*bad.bmp: .*too short" "$work/err"

# No memory for the buffers of a new size: the file-size limit lets the saver have 1280 x 720 buffers
# (3.7 MB each) but not 1600 x 900 ones (5.8 MB), and SIGXFSZ ignored turns the refusal into an error
# return. The error is drawn on the buffers it has, until a click.
SAVER_DIR=$(SaverFolder "$build" samples)
CLEANUP+=("rm -rf '$SAVER_DIR'")
chmod -R a+rX "$SAVER_DIR"
StartAsUser sh -c 'trap "" XFSZ; exec prlimit --fsize=4500000 "$0"' "$SAVER_DIR/sorvane" >"$work/out" 2>"$work/err"
Poll 20 ShotHas "$work/limited.png" "" 1000 GreenPixels
AsUser swaymsg output HEADLESS-1 resolution 1600x900 >/dev/null
Check "no buffers for a new size: the run-time error is on the screen" \
    Poll 10 ShotHas "$work/no-buffer.png" "" 500 LightPixels
Check "no buffers for a new size: the error is on stderr" \
    Poll 5 grep -q "run-time error: cannot make a shared-memory buffer: File too large" "$work/err"
# The message must still be up, so that the click below is what ends it: it is, as it follows the
# output to a size whose buffers it can have, laid out again across the middle.
AsUser swaymsg output HEADLESS-1 resolution 1200x700 >/dev/null
Check "no buffers for a new size: the message waits for the user, and follows a size it can have" \
    Poll 10 eval 'Shot "$work/message-smaller.png" && [ "$(LightMiddle "$work/message-smaller.png")" = 600,350 ]'
Click 100 100
EndCheck "no buffers for a new size: a click" 1
AsUser swaymsg output HEADLESS-1 resolution 1280x720 >/dev/null

# The compositor dies under it: the connection closes, which ends the saver as a locker's hang-up
# does, cleanly and at once.
StartSaver samples
Poll 20 ShotHas "$work/before.png" "" 1000 GreenPixels
kill -KILL $SWAY_PID
{ wait $SWAY_PID; } 2>/dev/null
EndCheck "the compositor's end (the connection closing)" 0
Check "the compositor's end: nothing on stderr" [ ! -s "$work/err" ]

[ -n "${WAYLAND_E2E_KEEP:-}" ] && cp "$work"/*.png "$WAYLAND_E2E_KEEP"/
Summary
