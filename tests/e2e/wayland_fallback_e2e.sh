#!/usr/bin/env bash
# End-to-end checks of the saver on a compositor with no layer shell: GNOME's mutter, headless with
# one 1280 x 720 virtual monitor. The saver says so on stderr once and falls back to one xdg-shell
# toplevel that asks to be full screen; mutter gives it the monitor's size and the saver's buffers
# take it (the protocol trace shows both: headless mutter offers no screenshots without a media
# server). Keys do nothing; a click, SIGTERM and mutter's end end it with exit code 0; a message
# waits for a click (exit code 2). Input comes through mutter's remote-desktop interface.
# Usage: wayland_fallback_e2e.sh BUILD_DIR MUTTER_INPUT
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
build=$1
mutter_input=$2
virtual_pointer=/nonexistent
. "$here/wayland_lib.sh"

for program in mutter dbus-run-session; do
    command -v $program >/dev/null || { echo "SKIP: $program is not installed"; exit 77; }
done

# StartMutter: mutter in a session bus of its own, with no virtual file system (which would mount
# itself in the runtime folder); adds the session's WAYLAND_DISPLAY and bus.
StartMutter() {
    StartAsUser dbus-run-session -- sh -c 'echo "$DBUS_SESSION_BUS_ADDRESS" >"$0"; GIO_USE_VFS=local exec mutter --wayland --headless --virtual-monitor 1280x720 --no-x11' \
        "$work/bus" >"$work/mutter.log" 2>&1
    MUTTER_SESSION_PID=$PID
    # Its children first (mutter, and the bus, which the session would leave behind if it were
    # ended first), then the session.
    CLEANUP+=("kill \$(pgrep -P $PID) 2>/dev/null; kill $PID 2>/dev/null; wait $PID 2>/dev/null")
    local socket
    for _ in $(seq 200); do
        socket=$(WaylandSocket)
        if [ -n "$socket" ] && [ -s "$work/bus" ] && grep -q "Added virtual monitor" "$work/mutter.log"; then
            session+=(WAYLAND_DISPLAY="$socket" DBUS_SESSION_BUS_ADDRESS="$(cat "$work/bus")")
            MUTTER_PID=$(pgrep -P $MUTTER_SESSION_PID -x mutter)
            return 0
        fi
        kill -0 $MUTTER_SESSION_PID 2>/dev/null || break
        sleep 0.1
    done
    echo "cannot start mutter:" >&2
    cat "$work/mutter.log" >&2
    return 1
}

StartMutter || exit 1
mkfifo "$work/input"
chown "$owner" "$work/input"
StartAsUser "$mutter_input" "$work/input" >"$work/input.out" 2>&1
CLEANUP+=("kill $PID 2>/dev/null; wait $PID 2>/dev/null")
Poll 10 grep -q ready "$work/input.out" || { cat "$work/input.out" >&2; exit 1; }
# PointerOver: the saver (run with WAYLAND_DEBUG=1) has the pointer. Mutter gives a window that has
# just become full screen no input until the pointer moves over it again.
PointerOver() {
    Input move && grep -q "wl_pointer@[0-9]*.enter" "$work/err"
}
# Input INPUT_COMMAND: carried out, and said so.
Input() {
    local before
    before=$(grep -c done "$work/input.out")
    echo "$1" >"$work/input"
    Poll 5 eval '[ "$(grep -c done "$work/input.out")" -gt '"$before"' ]'
}

StartSaver samples WAYLAND_DEBUG=1
Check "no layer shell: a full-screen toplevel is asked for" Poll 10 grep -q "xdg_toplevel@[0-9]*.set_fullscreen(nil)" "$work/err"
Check "no layer shell: mutter configures it at the monitor's size" \
    Poll 10 grep -q "xdg_toplevel@[0-9]*.configure(1280, 720," "$work/err"
Check "no layer shell: the saver's buffers take that size and are shown" \
    Poll 10 eval 'grep -q "create_buffer(new id wl_buffer@[0-9]*, 0, 1280, 720, 5120, 1)" "$work/err" && grep -q "wl_surface@[0-9]*.attach(wl_buffer" "$work/err"'
Check "no layer shell: said once on stderr" [ "$(grep -c "offers no layer shell" "$work/err")" = 1 ]
Check "no layer shell: no layer surface is asked for" [ "$(grep -c "zwlr_layer" "$work/err")" = 0 ]
Input "key 57"
Poll 10 PointerOver
# A negative check: the frames it goes on committing after the key (two more, in its protocol log)
# show that it read the key and carried on.
Commits() { grep -c "wl_surface@[0-9]*\.commit()" "$work/err"; }
commits=$(Commits)
Check "no layer shell: keys do not end it" \
    Poll 10 eval '[ "$(Commits)" -ge $((commits + 2)) ] && kill -0 $PID 2>/dev/null'

Input click
EndCheck "no layer shell: a click" 0

StartSaver samples
Poll 10 grep -q "offers no layer shell" "$work/err"
kill -TERM $PID
EndCheck "no layer shell: SIGTERM" 0

StartSaver empty WAYLAND_DEBUG=1
Check "no layer shell, no images: the message" Poll 10 grep -q "No images found" "$work/err"
Poll 10 PointerOver
Input click
EndCheck "no layer shell, no images: a click" 2

StartSaver samples
Poll 10 grep -q "offers no layer shell" "$work/err"
kill -TERM $MUTTER_PID
EndCheck "no layer shell: mutter's end (the connection closing)" 0

Summary
