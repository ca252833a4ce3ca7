#!/usr/bin/env bash
# The real saver on a virtual display against broken image folders: each case ends the way it
# should (the no-images message and exit 2, a run-time error naming the file and exit 1, or rain
# that a click ends with exit 0), and never by a crash or a sanitizer report.
# Usage: folder_faults.sh BUILD_DIR
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../e2e/lib.sh"
build=$1
work=$(mktemp -d)
CLEANUP+=("rm -rf '$work'")

StartXvfb 1920x1080 || exit 1

# A 64 x 4 BMP of light gray, written without any tool but printf: wide enough that some of its
# columns surely start falling within a few seconds.
TinyBmp() {
    printf 'BM\x36\x03\0\0\0\0\0\0\x36\0\0\0\x28\0\0\0\x40\0\0\0\x04\0\0\0\x01\0\x18\0\0\0\0\0\0\x03\0\0'
    printf '\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0'
    local i
    for i in $(seq 768); do printf '\xc0'; done
}

# Runs the saver of the folder (as the given user when RUN_AS is set) and expects the no-images
# message, which it dismisses, then exit code 2.
ExpectNoImages() {
    local what=$1 dir=$2
    ${RUN_AS:-} "$dir/sorvane" 2>"$work/err" &
    local pid=$!
    local box
    box=$(WaitWindow Sorvane 10)
    [ -n "$box" ] && ClickOk ${box#* }
    WaitExit $pid 5
    [ "$CODE" = running ] && kill $pid
    Check "$what: the no-images message and exit code 2 (got $CODE)" \
        eval '[ -n "$box" ] && [ "$CODE" = 2 ] && grep -qF "No images found" "$work/err"'
    Check "$what: no sanitizer report" NoSanitizerReport
}

# Expects the run-time error, which it dismisses, then exit code 1 with the error naming the
# file and the reason on stderr.
ExpectRunTimeError() {
    local what=$1 dir=$2 file=$3 reason=$4
    ${RUN_AS:-} "$dir/sorvane" 2>"$work/err" &
    local pid=$!
    local box
    box=$(WaitWindow Sorvane 10)
    Check "$what: the run-time error appears" [ -n "$box" ]
    [ -n "$box" ] && ClickOk ${box#* }
    WaitExit $pid 10
    [ "$CODE" = running ] && kill $pid
    Check "$what: exit code 1 (got $CODE)" [ "$CODE" = 1 ]
    Check "$what: the error names the file and the reason ($(head -c 300 "$work/err"))" \
        grep -qF "run-time error: cannot load image $dir/SorvaneBMP/$file: $reason" "$work/err"
    Check "$what: no sanitizer report" NoSanitizerReport
}

# Expects rain on the screen within 10 seconds, and a clean end on a click.
ExpectRain() {
    local what=$1 dir=$2
    "$dir/sorvane" 2>"$work/err" &
    local pid=$!
    Check "$what: green rain within 10 s" WaitGreen "$work/shot.png" 10
    xdotool click 1
    WaitExit $pid 2
    [ "$CODE" = running ] && kill $pid
    Check "$what: a click ends it with exit code 0 (got $CODE)" [ "$CODE" = 0 ]
    Check "$what: no sanitizer report" NoSanitizerReport
}

ExpectNoImages "missing folder" "$(SaverFolder "$build" missing)"
ExpectNoImages "empty folder" "$(SaverFolder "$build" empty)"

dir=$(SaverFolder "$build" empty)
TinyBmp >"$dir/SorvaneBMP/.hidden.bmp"
TinyBmp >"$dir/SorvaneBMP/.bmp"
ExpectNoImages "only dot files" "$dir"

dir=$(SaverFolder "$build" empty)
mkdir "$dir/SorvaneBMP/x.bmp"
ExpectNoImages "only a subfolder named x.bmp" "$dir"

dir=$(SaverFolder "$build" empty)
ln -s loop.bmp "$dir/SorvaneBMP/loop.bmp"
ExpectNoImages "only a symlink loop" "$dir"

dir=$(SaverFolder "$build" samples)
ln -s loop.bmp "$dir/SorvaneBMP/loop.bmp"
ExpectRain "a symlink loop beside the samples" "$dir"

dir=$(SaverFolder "$build" empty)
: >"$dir/SorvaneBMP/zero.bmp"
ExpectRunTimeError "a zero-byte file" "$dir" zero.bmp "the file is 0 bytes long"

# Root reads any file whatever its mode, so the unreadable file is tried as an ordinary user.
dir=$(SaverFolder "$build" empty)
TinyBmp >"$dir/SorvaneBMP/locked.bmp"
chmod 000 "$dir/SorvaneBMP/locked.bmp"
if [ "$(id -u)" != 0 ]; then
    RUN_AS="" ExpectRunTimeError "an unreadable file" "$dir" locked.bmp "the file cannot be opened"
elif command -v setpriv >/dev/null && id nobody >/dev/null 2>&1; then
    chmod 755 "$dir" "$dir/SorvaneBMP"
    chmod 666 "$work" 2>/dev/null
    chmod 777 "$work"
    RUN_AS="setpriv --reuid=nobody --regid=$(id -g nobody) --clear-groups" \
        ExpectRunTimeError "an unreadable file (as nobody)" "$dir" locked.bmp "the file cannot be opened"
else
    echo "not checked: an unreadable file: running as root without setpriv or a nobody user"
fi

dir=$(SaverFolder "$build" empty)
TinyBmp >"$work/tiny.bmp"
(cd "$dir/SorvaneBMP" && seq -f "image%05.0f.bmp" 10000 | xargs sh -c 'tee "$@" <"$0" >/dev/null' "$work/tiny.bmp")
Check "10,000 files written" [ "$(ls "$dir/SorvaneBMP" | wc -l)" = 10000 ]
ExpectRain "10,000 small images" "$dir"

dir=$(SaverFolder "$build" empty)
cp "$build/SorvaneBMP/sphere.bmp" "$dir/SorvaneBMP/ÿö.bmp"
ExpectRain "a UTF-8 name" "$dir"

dir=$(SaverFolder "$build" empty)
cp "$build/SorvaneBMP/sphere.bmp" "$dir/SorvaneBMP/"$'\xff\xf6'.bmp
ExpectRain "a Latin-1 byte name" "$dir"

Summary
