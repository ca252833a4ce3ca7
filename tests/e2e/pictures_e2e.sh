#!/usr/bin/env bash
# The Linux saver's picture options on a virtual 1920 x 1080 display: -image rains from that one
# picture (told apart by where its bright characters fall), upright by its EXIF tag; -pictures
# rains from a folder of PNG and JPEG photos that the BMP depth images alone would not take, and
# without it the output says how to show them; a missing folder, an undecodable picture, a JPEG
# given as a depth image and a 20,000 x 20,000 one end with their messages naming them, and -image
# without a file is a usage error; the user's pictures are left as they were.
# Photos that carry a depth map (GDepth, ExtendedXMP, Dynamic Depth, MPF, a -depth file beside
# them) whose gray level is the quarter inside out rain from their depth: as the quarter.
# Usage: pictures_e2e.sh BUILD_DIR MAKE_PICTURES_PROGRAM
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
build=$1
make_pictures=$2
work=$(mktemp -d)
CLEANUP+=("rm -rf '$work'")
pictures=$work/pictures
mkdir "$pictures" "$pictures/photos" "$pictures/only-photos" "$pictures/depth"

StartXvfb 1920x1080 || exit 1

# Black pictures whose top-left quarter is white: the rain's bright, large characters fall only
# there (left of x = 960 and above y = 960 on this screen; every other level is black, drawn in a
# green too dim to count).
"$make_pictures" quarter "$pictures/quarter.png" 600 400 &&
    "$make_pictures" quarter "$pictures/turned-quarter.jpg" 640 480 6 &&
    "$build/sorvane-tool" convert "$pictures/quarter.png" "$pictures/quarter.bmp" &&
    "$make_pictures" pattern "$pictures/photos/a.png" 800 600 &&
    "$make_pictures" pattern "$pictures/photos/b.jpg" 1200 900 6 &&
    "$make_pictures" pattern "$pictures/only-photos/c.JPEG" 300 200 &&
    "$make_pictures" huge "$pictures/huge.png" 20000 20000 || exit 1
for kind in gdepth extended dynamic mpf beside; do
    "$make_pictures" depth "$pictures/depth/$kind.jpg" 600 400 "$kind" || exit 1
done
printf 'not a picture at all\n' >"$pictures/junk.png"
before=$(cd "$pictures" && find . -type f -exec sha256sum {} + | sort; stat -c '%n %Y %a' $(find . -type f) | sort)

BrightIn() { # BrightIn FILE AREA: bright green pixels of a screenshot's area
    GreenPixels "$1" "$2" 0.5
}

# Rain from the quarter picture: bright characters in the top-left part, none a little right of the
# screen's middle (the last bright column's characters start at x = 950 and are about 11 pixels
# wide). A shot that catches the flash of an image switch is taken again.
ExpectQuarter() {
    local what=$1
    shift
    "$build/sorvane" "$@" 2>"$work/err" &
    local pid=$!
    local left=0 right=0 shot=0
    for shot in $(seq 40); do
        Screenshot "$work/quarter.png"
        left=$(BrightIn "$work/quarter.png" 960x960+0+0)
        right=$(BrightIn "$work/quarter.png" 940x1080+980+0)
        [ "$left" -gt 500 ] && [ "$right" -lt 20 ] && break
        sleep 0.25
    done
    Check "$what: bright characters top left ($left) and none right of the middle ($right)" \
        eval '[ "$left" -gt 500 ] && [ "$right" -lt 20 ]'
    xdotool click 1
    WaitExit $pid 3
    [ "$CODE" = running ] && kill $pid
    Check "$what: a click ends it with exit code 0 (got $CODE)" [ "$CODE" = 0 ]
    Check "$what: nothing on stderr ($(head -c 200 "$work/err"))" [ ! -s "$work/err" ]
}

ExpectQuarter "-pictures -image quarter.png" -pictures -image "$pictures/quarter.png"
ExpectQuarter "-image of the BMP that convert made, without -pictures" -image "$pictures/quarter.bmp"
ExpectQuarter "-pictures -image of a JPEG stored turned, tagged EXIF 6" -pictures --image "$pictures/turned-quarter.jpg"
# Photos whose gray level is the quarter inside out, and whose depth map is the quarter.
ExpectQuarter "-pictures -image of a photo carrying GDepth" -pictures -image "$pictures/depth/gdepth.jpg"
ExpectQuarter "-pictures -image of a photo with its -depth file beside it" -pictures -image "$pictures/depth/beside.jpg"
ExpectQuarter "-pictures -images of photos carrying GDepth, ExtendedXMP, Dynamic Depth, MPF and -depth files" \
    -pictures -images "$pictures/depth"
# The single picture wins over the folder, whatever the folder holds.
ExpectQuarter "-image with -images of another folder" -images "$build/SorvaneBMP" -image "$pictures/quarter.bmp"

# A folder of photos: rain with -pictures; without it, only *.bmp counts, and there is none.
"$build/sorvane" -pictures -images "$pictures/photos" 2>"$work/err" &
pid=$!
Check "-pictures -images of PNG and JPEG photos rains" WaitGreen "$work/photos.png" 10
xdotool click 1
WaitExit $pid 3
[ "$CODE" = running ] && kill $pid
Check "-pictures -images: a click ends it with exit code 0 (got $CODE)" [ "$CODE" = 0 ]

# ExpectMessage WHAT CODE TEXT ARGS...: the message appears and is dismissed; the exit code and the text
# on stderr are as given.
ExpectMessage() {
    local what=$1 code=$2 text=$3
    shift 3
    /usr/bin/time -f '%M' -o "$work/rss" "$build/sorvane" "$@" 2>"$work/err" &
    local pid=$!
    local box
    box=$(WaitWindow Sorvane 10)
    Check "$what: the message appears" [ -n "$box" ]
    [ -n "$box" ] && ClickOk ${box#* }
    WaitExit $pid 10
    [ "$CODE" = running ] && kill $pid
    Check "$what: exit code $code (got $CODE)" [ "$CODE" = "$code" ]
    Check "$what: stderr says \"$text\" ($(head -c 300 "$work/err"))" grep -qF -- "$text" "$work/err"
}

ExpectMessage "a folder of photos without -pictures" 2 \
    "No images found, please create folder $pictures/only-photos and place" -images "$pictures/only-photos"
Check "a folder of photos without -pictures: after the message, stderr tells how to show them ($(tail -n 1 "$work/err"))" \
    eval '[ "$(tail -n 1 "$work/err")" = "sorvane: $pictures/only-photos holds 1 picture (in it or its subfolders) but no BMP of its own; to show pictures of any kind, run the saver with -pictures" ]'
ExpectMessage "-pictures with a missing folder" 2 \
    "No pictures found in the folder $pictures/missing or its subfolders: please place at least one picture there (PNG, JPEG, GIF, BMP, TIFF or HEIC)" \
    -pictures -images "$pictures/missing"
ExpectMessage "-image of a JPEG without -pictures" 1 \
    "run-time error: cannot load image $pictures/turned-quarter.jpg: it is a JPEG picture, not a 24-bit BMP depth image; to show pictures of any kind, run the saver with -pictures" \
    -image "$pictures/turned-quarter.jpg"
ExpectMessage "-pictures -image of a file that is no picture" 1 \
    "run-time error: cannot load image $pictures/junk.png: it is not a PNG, JPEG, GIF, BMP, TIFF, HEIF or PNM picture" \
    -pictures -image "$pictures/junk.png"
ExpectMessage "-pictures -image of a missing file" 1 \
    "run-time error: cannot load image $pictures/gone.jpg: the file cannot be opened (no such file or directory)" \
    -pictures -image "$pictures/gone.jpg"
ExpectMessage "-pictures -image of a 20000 x 20000 PNG ($(stat -c %s "$pictures/huge.png") bytes)" 1 \
    "run-time error: cannot load image $pictures/huge.png: the picture is 20000 x 20000 pixels, more than the 64 megapixels" \
    -pictures -image "$pictures/huge.png"
rss=$(tail -n 1 "$work/rss" 2>/dev/null || echo 0)
Check "the 20000 x 20000 PNG is refused before its pixels: peak memory $((rss / 1024)) MB" [ "$rss" -lt 300000 ]
"$build/sorvane" -pictures -image 2>"$work/err" &
pid=$!
WaitExit $pid 5
[ "$CODE" = running ] && kill $pid
Check "-image without its file: exit code 1 (got $CODE) and the usage ($(head -c 200 "$work/err"))" \
    eval '[ "$CODE" = 1 ] && grep -qF -- "-image needs a picture: -image FILE" "$work/err"'

after=$(cd "$pictures" && find . -type f -exec sha256sum {} + | sort; stat -c '%n %Y %a' $(find . -type f) | sort)
Check "the pictures are as they were" [ "$before" = "$after" ]

Summary
