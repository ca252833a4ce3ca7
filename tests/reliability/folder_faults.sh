#!/usr/bin/env bash
# The real saver on a virtual display against broken image folders: each case ends the way it
# should (the no-images message and exit 2, a run-time error naming the file and exit 1, or rain
# that a click ends with exit 0), and never by a crash or a sanitizer report. Then a folder of photos
# with broken, cut short, empty, unreadable and huge files among good ones, in subfolders too, behind
# folder links and in a hidden folder: with -pictures the rain goes on past them, for a hundred
# minutes of a faked clock (the headless render) and for a minute on the screen, and the output
# names each bad file once; a folder whose every photo is bad, or that holds none, gets its message.
# Usage: folder_faults.sh BUILD_DIR MAKE_PICTURES_PROGRAM
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../e2e/lib.sh"
build=$1
make_pictures=$2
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

# --- Pictures mode. Root reads any file whatever its mode, so the runs that meet the unreadable
# photo are made as nobody where root runs the script.
as_user=()
if [ "$(id -u)" = 0 ]; then
    if command -v setpriv >/dev/null && id nobody >/dev/null 2>&1; then
        as_user=(setpriv --reuid=nobody --regid="$(id -g nobody)" --clear-groups)
    else
        echo "not checked: the unreadable photo: running as root without setpriv or a nobody user"
    fi
fi
programs=$(mktemp -d)
CLEANUP+=("rm -rf '$programs'")
cp "$build/sorvane" "$build/sorvane-tool" "$programs/"
chmod 755 "$programs"
chmod 777 "$work"

# MakePhotos DIR: good photos, in the folder and its subfolders, among bad ones; sets BAD to the
# bad ones' paths. Behind a link to a folder (out of it, or back into it) and in a hidden folder lie
# more bad files, which are never to be met.
MakePhotos() {
    local dir=$1 outside=$1.outside
    mkdir -p "$dir/2023/deeper" "$dir/2024" "$dir/.thumbnails" "$outside"
    "$make_pictures" pattern "$dir/a-good.png" 640 480 &&
        "$make_pictures" pattern "$dir/2023/b-good.jpg" 800 600 6 &&
        "$make_pictures" pattern "$dir/2024/c-good.gif" 300 200 &&
        "$make_pictures" pattern "$dir/2023/deeper/locked.png" 300 200 &&
        "$make_pictures" huge "$dir/2024/huge.png" 20000 20000 || return 1
    printf 'not a picture at all\n' >"$dir/broken.jpg"
    head -c 400 "$dir/2023/b-good.jpg" >"$dir/2023/cut-short.jpg"
    : >"$dir/2024/empty.tif"
    printf 'hidden\n' >"$dir/.thumbnails/hidden.jpg"
    printf 'elsewhere\n' >"$outside/elsewhere.jpg"
    ln -s "$outside" "$dir/2024/elsewhere"
    ln -s .. "$dir/2023/deeper/up"
    chmod -R a+rX "$dir" "$outside"
    BAD=("$dir/broken.jpg" "$dir/2023/cut-short.jpg" "$dir/2024/empty.tif" "$dir/2024/huge.png")
    if [ ${#as_user[@]} -gt 0 ] || [ "$(id -u)" != 0 ]; then
        chmod 000 "$dir/2023/deeper/locked.png"
        BAD+=("$dir/2023/deeper/locked.png")
    fi
}

# NamedOnce FILE: how the passed-over lines of FILE name the bad photos: "" when each bad one is
# named at most once (every one of them with ALL), nothing else is, and no line is a run-time error.
NamedOnce() {
    local file=$1 all=${2:-} bad count problems=""
    for bad in "${BAD[@]}"; do
        count=$(grep -cF "passed over until the file changes: cannot load image $bad: " "$file")
        { [ "$count" -gt 1 ] || { [ -n "$all" ] && [ "$count" != 1 ]; }; } && problems+=" $bad named $count times;"
    done
    count=$(grep -c "passed over" "$file")
    [ "$count" -gt ${#BAD[@]} ] && problems+=" $count passed-over lines;"
    grep -qE "elsewhere|hidden|run-time error" "$file" && problems+=" $(grep -E "elsewhere|hidden|run-time error" "$file" | head -c 300);"
    echo "$problems"
}

photos=$work/photos
MakePhotos "$photos" || exit 1

# A hundred minutes of a faked clock: 300,000 frames of the real rain and about 600 image switches.
# The trace of every stamp goes through a pipe that keeps only the images loaded.
mkfifo "$work/trace"
chmod 666 "$work/trace"
grep '^image' <"$work/trace" >"$work/images" &
reader=$!
"${as_user[@]}" "$programs/sorvane-tool" render --pictures --images "$photos" --size 480x270 --frames 300000 \
    --clock 10:00:00 --out "$work/render.png" --trace "$work/trace" 2>"$work/err"
code=$?
wait $reader
Check "pictures, a faked clock: 300,000 frames past the bad photos, exit code 0 (got $code)" [ "$code" = 0 ]
switches=$(wc -l <"$work/images")
shown=$(awk '{print $2}' "$work/images" | LC_ALL=C sort -u | tr '\n' ' ')
good="2023/b-good.jpg 2024/c-good.gif a-good.png "
[ ${#BAD[@]} = 4 ] && good="2023/b-good.jpg 2023/deeper/locked.png 2024/c-good.gif a-good.png "
Check "pictures, a faked clock: $switches image switches, only good photos shown, from the subfolders too ($shown)" \
    eval '[ "$switches" -gt 300 ] && [ "$shown" = "$good" ]'
problems=$(NamedOnce "$work/err" all)
Check "pictures, a faked clock: each of the ${#BAD[@]} bad photos named once, nothing else${problems:+:$problems}" [ -z "$problems" ]

# A minute on the screen: the clock picks at every switch; whatever it picks, the rain goes on.
started=$SECONDS
"${as_user[@]}" "$programs/sorvane" -pictures -images "$photos" 2>"$work/err" &
pid=$!
Check "pictures on the screen: green rain within 10 s" WaitGreen "$work/shot.png" 10
while [ $((SECONDS - started)) -lt 60 ] && kill -0 $pid 2>/dev/null; do sleep 1; done
named=$(grep -c "passed over" "$work/err")
Check "pictures on the screen: still raining after a minute, $named of the ${#BAD[@]} bad photos named" \
    eval 'kill -0 $pid 2>/dev/null && WaitGreen "$work/shot.png" 10'
xdotool click 1
WaitExit $pid 3
[ "$CODE" = running ] && kill $pid
Check "pictures on the screen: a click ends it with exit code 0 (got $CODE)" [ "$CODE" = 0 ]
problems=$(NamedOnce "$work/err")
Check "pictures on the screen: each bad photo named once at most, nothing else${problems:+:$problems}" [ -z "$problems" ]
Check "pictures on the screen: no sanitizer report" NoSanitizerReport

# ExpectPicturesMessage WHAT DIR TEXT: -pictures on the folder gives its message, dismissed, then exit 2.
ExpectPicturesMessage() {
    local what=$1 dir=$2 text=$3 box
    "${as_user[@]}" "$programs/sorvane" -pictures -images "$dir" 2>"$work/err" &
    local pid=$!
    box=$(WaitWindow Sorvane 10)
    Check "$what: the message appears" [ -n "$box" ]
    [ -n "$box" ] && ClickOk ${box#* }
    WaitExit $pid 10
    [ "$CODE" = running ] && kill $pid
    Check "$what: exit code 2 (got $CODE)" [ "$CODE" = 2 ]
    Check "$what: stderr says \"$text\" ($(head -c 400 "$work/err"))" grep -qF -- "$text" "$work/err"
    Check "$what: no sanitizer report" NoSanitizerReport
}

mkdir -p "$work/no-photos/2023"
chmod -R a+rX "$work/no-photos"
ExpectPicturesMessage "pictures, a folder with no photo" "$work/no-photos" \
    "Sorvane: No pictures found in the folder $work/no-photos or its subfolders: please place at least one picture there (PNG, JPEG, GIF, BMP, TIFF or HEIC), or choose another folder"
bad_photos=$work/bad-photos
MakePhotos "$bad_photos" || exit 1
rm "$bad_photos"/*good* "$bad_photos"/*/*good*
[ ${#BAD[@]} = 4 ] && rm "$bad_photos/2023/deeper/locked.png"
ExpectPicturesMessage "pictures, a folder whose every photo is bad" "$bad_photos" \
    "Sorvane: None of the ${#BAD[@]} pictures in the folder $bad_photos or its subfolders can be shown (cannot load image $bad_photos/broken.jpg: "
problems=$(NamedOnce "$work/err" all)
Check "pictures, a folder whose every photo is bad: each named once before the message${problems:+:$problems}" [ -z "$problems" ]

Summary
