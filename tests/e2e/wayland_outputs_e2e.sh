#!/usr/bin/env bash
# End-to-end checks of the saver on two outputs of headless sway, each with a bar: a rain on each
# covers both, with none of the bars left, the same rain on outputs of one size; -span one rain
# across both, two parts of it; a click on either ends it; keys typed while it is up do not reach
# the terminal below it; an output added while it runs gets rain; an output unplugged takes only its
# own surface, and with the last one gone the saver waits for the next, a surface the compositor
# closes ends it, and so does the connection closing; messages are on both outputs and read right
# with a folder name in UTF-8 and with a 150-character path. Sway 1.7 cannot unplug a headless output, and nothing in
# it closes a layer surface alone: wayland_proxy adds those events to the real compositor's.
# Usage: wayland_outputs_e2e.sh BUILD_DIR VIRTUAL_POINTER WAYLAND_PROXY MESSAGE_LINES
# WAYLAND_E2E_MEASURE=SECONDS also prints the saver's and sway's CPU over that many seconds.
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
build=$1
virtual_pointer=$2
proxy=$3
message_lines=$4
. "$here/wayland_lib.sh"

for program in foot; do
    command -v $program >/dev/null || { echo "SKIP: $program is not installed"; exit 77; }
done

StartSway "output HEADLESS-1 resolution 1280x720 position 0 0
$BarConfig" || exit 1
AddOutput HEADLESS-2 resolution 1280x720 position 1280 0 || exit 1
PlugPointer || exit 1
PlugKeyboard || exit 1


Check "both outputs show their bar before the saver" NoSaverSurface HEADLESS-1 HEADLESS-2

# A terminal that writes every line typed into it to a file: the window below the saver. It says
# "ready" first, from inside the terminal, so that nothing is typed before the terminal has started
# its program; focused in sway's tree does not yet mean that. Keys that come while the terminal
# is still not taking them are lost, so a line that has not arrived is typed again.
StartAsUser foot -e sh -c "echo ready >'$work/keys'; exec cat >>'$work/keys'" >"$work/foot.log" 2>&1
CLEANUP+=("kill $PID 2>/dev/null; wait $PID 2>/dev/null")
Poll 10 eval "AsUser swaymsg -t get_tree | jq -e '[.. | objects | select(.app_id? == \"foot\" and .focused)] | length == 1' >/dev/null"
Poll 20 grep -qx ready "$work/keys"
# TypeLine WORD: types the word and Return into the terminal until it has recorded the line, five
# times at most, and says how often it typed.
TypeLine() {
    local typed
    for typed in 1 2 3 4 5; do
        AsUser wtype "$1" -k Return
        Poll 2 grep -qx "$1" "$work/keys" && { echo "INFO: \"$1\" typed $typed time(s)"; return 0; }
    done
    return 1
}
Check "the terminal records what is typed" TypeLine before

# A rain on each output, over their bars; the pointer hidden on each; keys stay with the saver.
StartSaver samples
Check "both outputs show rain and none of their bar" Poll 20 ShowsRain HEADLESS-1 HEADLESS-2
# The saver is stopped while both are shot, so that the screenshots hold the same moment of the
# rain, and one with rain on both is waited for (after a flash the rain starts again from black).
# Each output commits its frames as the compositor asks: a stop may fall between the two, so the
# same rain is polled for.
StillShots() {
    kill -STOP $PID
    Shot "$work/still-1.png" HEADLESS-1 && Shot "$work/still-2.png" HEADLESS-2
    kill -CONT $PID
    [ "$(GreenPixels "$work/still-1.png")" -gt 1000 ] && [ "$(GreenPixels "$work/still-2.png")" -gt 1000 ]
}
SameRain() { StillShots && [ "$(compare -metric AE "$work/still-1.png" "$work/still-2.png" null: 2>&1)" = 0 ]; }
Check "outputs of one size show the same rain, pixel for pixel" Poll 20 SameRain
AsUser swaymsg seat - cursor set 1380 100 >/dev/null
Check "no pointer over the rain on the second output" Poll 5 NoPointerAt "$work/pointer-2.png" HEADLESS-2 100 100
AsUser wtype secret -k Return
Click 1380 100
EndCheck "a click on the second output" 0
Check "no surface of the saver is left" Poll 10 NoSaverSurface HEADLESS-1 HEADLESS-2
Check "the terminal has keys again once the saver is gone" TypeLine after
Check "a line typed while the saver was up did not reach the terminal" [ "$(grep -c secret "$work/keys")" = 0 ]

# -span: one rain over both, two parts of it, not one picture twice.
SAVER_DIR=$(SaverFolder "$build" samples)
CLEANUP+=("rm -rf '$SAVER_DIR'")
chmod -R a+rX "$SAVER_DIR"
StartAsUser "$SAVER_DIR/sorvane" -span >"$work/out" 2>"$work/err"
Poll 20 ShowsRain HEADLESS-1 HEADLESS-2
Poll 20 StillShots
differing=$(compare -metric AE "$work/still-1.png" "$work/still-2.png" null: 2>&1)
Check "-span: the outputs show two parts of one rain, not the same picture ($differing pixels differ)" [ "$differing" -gt 1000 ]
AsUser swaymsg seat - cursor set 100 100 >/dev/null
Check "no pointer over the rain on the first output" Poll 5 NoPointerAt "$work/pointer-1.png" HEADLESS-1 100 100
Click 100 100
EndCheck "a click on the first output" 0
Check "nothing on stderr after a clean run" [ ! -s "$work/err" ]

# Through the proxy: outputs unplugged, a surface closed, the connection closed.
StartProxiedSaver
Check "through the proxy: both outputs show rain" Poll 20 ShowsRain HEADLESS-1 HEADLESS-2
echo "remove 2" >"$PROXY_PIPE"
Check "the second output unplugged: its surface goes" Poll 5 NoSaverSurface HEADLESS-2
# A negative check, on a positive event: an unplugged output that ended the saver would do so at
# the next frame, so it must still run once two more frames are drawn on the first output.
shown_1=$(Shown 1)
Check "the second output unplugged: two more frames on the first" Poll 5 eval '[ "$(Shown 1)" -ge $((shown_1 + 2)) ]'
Check "the second output unplugged: the saver keeps running" kill -0 $PID
Check "the second output unplugged: the first still shows rain" ShowsRain HEADLESS-1
echo "remove 1" >"$PROXY_PIPE"
Check "the last output unplugged: its surface goes" Poll 5 NoSaverSurface HEADLESS-1
Check "the last output unplugged: the saver waits for the next, in poll" Poll 5 grep -q poll "/proc/$PID/wchan"
Check "the last output unplugged: the saver keeps running" kill -0 $PID
kill -TERM $PID
EndCheck "SIGTERM with no output left" 0
Check "outputs unplugged: nothing on stderr" [ ! -s "$work/err" ]

StartProxiedSaver
Poll 20 ShowsRain HEADLESS-1 HEADLESS-2
echo "close 2" >"$PROXY_PIPE"
EndCheck "the compositor closing a surface on an output that stays" 0

StartProxiedSaver
Poll 20 ShowsRain HEADLESS-1 HEADLESS-2
echo "hangup" >"$PROXY_PIPE"
EndCheck "the connection closing" 0
Check "after the hang-up no surface is left" Poll 10 NoSaverSurface HEADLESS-1 HEADLESS-2

# Messages: on both outputs, in the lines worked out for them (the outputs are 1280 x 720 at
# scale 1, so sway shows the buffer's pixels as they are). A folder named in UTF-8 must not come
# out as its bytes read one by one ("ImÃ¡genes"), and a long path breaks after its slashes, never
# inside a word.
long_name=
while [ ${#long_name} -lt 150 ]; do long_name="${long_name}/pictures-of-depth"; done
for folder in "Imágenes" long; do
    if [ "$folder" = long ]; then
        # The folder's path is then 150 characters long, up to "SorvaneBMP".
        base_length=$(mktemp -u | wc -c)
        SAVER_FOLDER_NAME=${long_name:1:$((150 - base_length - 11))}
    else
        SAVER_FOLDER_NAME=$folder
    fi
    StartSaver empty
    text=$(MessageText)
    Check "no images ($folder): the message names the folder" grep -qF "$SAVER_DIR/SorvaneBMP and" "$work/err"
    [ "$folder" = long ] && Check "no images (long): the path is 150 characters" [ $((${#SAVER_DIR} + 11)) = 150 ]
    for output in HEADLESS-1 HEADLESS-2; do
        CheckMessage "no images ($folder) on $output" $output 1
    done
    if [ "$folder" != long ]; then
        MessageLines "$work/message-HEADLESS-1.png" 1 "$(printf '%s' "$text" | iconv -f latin1 -t utf-8)"
        garbled=$?
        Check "no images ($folder): not in the lines of its bytes read one by one ($(cat "$work/lines.out"))" \
            [ $garbled = 1 ]
    fi
    Click 1380 100
    EndCheck "no images ($folder): a click on the second output" 2
done
unset SAVER_FOLDER_NAME

# An output added while it runs gets its surface and its part of the rain.
StartSaver samples
Poll 20 ShowsRain HEADLESS-1 HEADLESS-2
if [ -n "${WAYLAND_E2E_MEASURE:-}" ]; then
    ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
    saver_before=$(ticks $PID) sway_before=$(ticks $SWAY_PID)
    sleep "$WAYLAND_E2E_MEASURE"
    saver_after=$(ticks $PID) sway_after=$(ticks $SWAY_PID)
    hz=$(getconf CLK_TCK)
    echo "INFO: over $WAYLAND_E2E_MEASURE s on two 1280 x 720 outputs: saver" \
        "$(awk -v t=$((saver_after - saver_before)) -v s="$WAYLAND_E2E_MEASURE" -v hz=$hz 'BEGIN { printf "%.1f %%", 100 * t / hz / s }')," \
        "sway $(awk -v t=$((sway_after - sway_before)) -v s="$WAYLAND_E2E_MEASURE" -v hz=$hz 'BEGIN { printf "%.1f %%", 100 * t / hz / s }') of one core"
fi
AddOutput HEADLESS-3 resolution 1280x720 position 2560 0
# Its part of the rain may be sparse, and starts from black after every flash: a hundred green
# pixels are rain there. The 60 s only tell a hang.
ShowsSomeRain() { RAIN_LEAST=100 ShowsRain "$@"; }
Check "an output added while it runs shows rain and none of its bar" Poll 60 ShowsSomeRain HEADLESS-3
kill -TERM $PID
EndCheck "SIGTERM on three outputs" 0
Check "no surface is left on the three outputs" Poll 10 NoSaverSurface HEADLESS-1 HEADLESS-2 HEADLESS-3

[ -n "${WAYLAND_E2E_KEEP:-}" ] && cp "$work"/*.png "$WAYLAND_E2E_KEEP"/
Summary
