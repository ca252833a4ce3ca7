# MakePictures DIR: the pictures the Wine checks decode, made with ImageMagick, and
# RunPassOverScenarios, bad photos passed over by the tool and the saver (sourced by
# run_wine_tests.sh).
# - upright.png, and o2.tif to o8.tif: the same picture stored turned or mirrored, tagged with the
#   orientation (2 to 8) that shows it upright again;
# - kinds of picture, each 64 x 32 with a left half of one colour and a right half of another:
#   rgb.png, gray.png, png16.png (16 bits a channel), alpha.png (right half transparent), rgb.jpg,
#   gray.jpg, progressive.jpg, bmp8.bmp (1-bit palette), bmp16.bmp (5-6-5), bmp32.bmp, lzw.tif
#   (16 bits a channel), and two.gif, whose second frame is all green;
# - notes.png (text), truncated.png (a PNG cut short);
# - depth-picture.jpg, a dark subject (its top-left quarter) before a light wall, with its depth
#   maps as photos carry them: depth-range.png (a stored 0 near) and depth-disparity.jpg (near
#   bright), half its size;
# - whole30000.png: a whole, valid PNG of 30,000 x 30,000, one colour (written with Python's zlib,
#   as ImageMagick would set aside gigabytes to make it);
# - walk/: pictures in subfolders, one too deep, one in a hidden folder, and links to folders (one
#   back up, one out to the pictures above);
# - passover/: good photos (their names hold "good") among bad ones: text, a PNG cut short, an
#   empty GIF and a BMP whose header claims 20000 x 20000.
MakePictures() {
    local dir=$1 halves='-size 32x32 xc:rgb(200,40,40) -size 32x32 xc:rgb(30,90,220) +append'
    mkdir -p "$dir"
    # Four quadrants of their own and a mark in one corner: no turn or mirror leaves it alike.
    convert -size 30x20 xc:white \
        -fill 'rgb(255,0,0)' -draw 'rectangle 0,0 14,9' -fill 'rgb(0,160,0)' -draw 'rectangle 15,0 29,9' \
        -fill 'rgb(0,0,255)' -draw 'rectangle 0,10 14,19' -fill 'rgb(250,220,0)' -draw 'rectangle 2,2 5,4' \
        -depth 8 -type TrueColor "$dir/upright.png"
    local tag stored=(x x -flop '-rotate 180' -flip -transpose '-rotate -90' -transverse '-rotate 90')
    local names=(x x TopRight BottomRight BottomLeft LeftTop RightTop RightBottom LeftBottom)
    for tag in 2 3 4 5 6 7 8; do
        # shellcheck disable=SC2086
        convert "$dir/upright.png" ${stored[$tag]} -orient "${names[$tag]}" -alpha off -depth 8 \
            -compress None "$dir/o$tag.tif"
    done
    # shellcheck disable=SC2086
    convert $halves "PNG24:$dir/rgb.png"
    convert -size 32x32 xc:gray78 -size 32x32 xc:gray20 +append -depth 8 -type Grayscale "$dir/gray.png"
    # shellcheck disable=SC2086
    convert $halves "PNG48:$dir/png16.png"
    convert -size 32x32 xc:'rgb(200,40,40)' -size 32x32 xc:none +append "PNG32:$dir/alpha.png"
    # shellcheck disable=SC2086
    convert $halves -quality 95 "$dir/rgb.jpg"
    convert -size 32x32 xc:gray78 -size 32x32 xc:gray20 +append -colorspace Gray -quality 95 "$dir/gray.jpg"
    # shellcheck disable=SC2086
    convert $halves -interlace JPEG -quality 95 "$dir/progressive.jpg"
    # shellcheck disable=SC2086
    convert $halves -type Palette "BMP3:$dir/bmp8.bmp"
    # shellcheck disable=SC2086
    convert $halves -define bmp:subtype=RGB565 "$dir/bmp16.bmp"
    # shellcheck disable=SC2086
    convert $halves -alpha on -define bmp:format=bmp4 "$dir/bmp32.bmp"
    # shellcheck disable=SC2086
    convert $halves -compress LZW "$dir/lzw.tif"
    # shellcheck disable=SC2086
    convert \( $halves \) \( -size 64x32 xc:'rgb(0,255,0)' \) "$dir/two.gif"
    echo "not a picture" >"$dir/notes.png"
    convert -size 64x48 xc:'gray(220)' -fill 'gray(30)' -draw 'rectangle 0,0 31,23' -quality 95 "$dir/depth-picture.jpg"
    convert -size 32x24 xc:white -fill black -draw 'rectangle 0,0 15,11' -depth 8 -type Grayscale "PNG8:$dir/depth-range.png"
    convert -size 32x24 xc:black -fill white -draw 'rectangle 0,0 15,11' -quality 95 "$dir/depth-disparity.jpg"
    python3 - "$dir/whole30000.png" <<'PYTHON'
import struct, sys, zlib
side = 30000
def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
packer = zlib.compressobj(9)
row = bytes(1 + (side + 7) // 8)
data = b"".join(packer.compress(row) for _ in range(side)) + packer.flush()
with open(sys.argv[1], "wb") as out:
    out.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", side, side, 1, 0, 0, 0, 0)))
    out.write(chunk(b"IDAT", data) + chunk(b"IEND", b""))
PYTHON
    head -c 120 "$dir/rgb.png" >"$dir/truncated.png"
    mkdir -p "$dir/walk/2023/x" "$dir/walk/.hidden" "$dir/walk/1/2/3/4/5"
    cp "$dir/rgb.png" "$dir/walk/a.png"
    cp "$dir/rgb.jpg" "$dir/walk/2023/b.jpg"
    cp "$dir/two.gif" "$dir/walk/2023/x/c.gif"
    cp "$dir/rgb.png" "$dir/walk/.hidden/d.png"
    cp "$dir/rgb.png" "$dir/walk/1/2/3/4/e.png"
    cp "$dir/rgb.png" "$dir/walk/1/2/3/4/5/f.png"
    echo "notes" >"$dir/walk/notes.txt"
    ln -s .. "$dir/walk/2023/up"
    ln -s "$dir" "$dir/walk/out"
    mkdir -p "$dir/passover/2023" "$dir/passover/2024"
    cp "$dir/rgb.png" "$dir/passover/a-good.png"
    cp "$dir/rgb.jpg" "$dir/passover/2023/b-good.jpg"
    cp "$dir/lzw.tif" "$dir/passover/2024/c-good.tif"
    echo "not a picture" >"$dir/passover/broken.jpg"
    cp "$dir/truncated.png" "$dir/passover/"
    : >"$dir/passover/2024/empty.gif"
    cp "$dir/bmp32.bmp" "$dir/passover/2024/huge.bmp"
    printf '\x20\x4e\x00\x00\x20\x4e\x00\x00' | dd of="$dir/passover/2024/huge.bmp" bs=1 seek=18 conv=notrunc 2>/dev/null
}

# RunPassOverScenarios: the tool and the saver on passover/ (sourced by run_wine_tests.sh, which
# gives work, tool, saver and the tally). The headless render goes on past the bad photos for 40
# minutes of a faked clock and names each once; the saver, full screen, rains from the good ones
# for half a minute, names none more than once, and a click ends it.
RunPassOverScenarios() {
    local dir=$work/pictures/passover log=$work/passover.log bad count problems="" code
    local windows_dir
    windows_dir=$(WindowsPath "$dir")
    # PassedOverProblems LOG ALL: "" when each bad photo is named once at most (with ALL: exactly
    # once) and no line is a run-time error.
    PassedOverProblems() {
        local found=""
        for bad in 'broken.jpg' 'truncated.png' '2024\empty.gif' '2024\huge.bmp'; do
            count=$(tr -d '\r' <"$1" | grep -cF "passed over until the file changes: cannot load image $windows_dir\\$bad: ")
            { ((count > 1)) || [[ -n ${2:-} && $count != 1 ]]; } && found+=" $bad named $count times;"
        done
        grep -q "run-time error" "$1" && found+=" $(grep "run-time error" "$1" | tr -d '\r' | head -c 300)"
        echo "$found"
    }

    timeout 180 wine "$tool" render --pictures --images "$windows_dir" --size 320x200 --frames 120000 \
        --clock 10:00:00 --out "$(WindowsPath "$work/passover.png")" >"$log" 2>&1
    code=$?
    problems=$(PassedOverProblems "$log" all)
    if [[ $code == 0 && -z $problems ]]; then
        Pass "pass-over: the render goes on past the bad photos for 120,000 frames, each named once"
    else
        Fail "pass-over: the render: exit code $code;$problems $(tr -d '\r' <"$log" | head -c 400)"
    fi

    StartInBackground "$log" wine "$saver" /s /pictures /images "$windows_dir"
    local pid=$PID green=0 started=$SECONDS
    for _ in $(seq 60); do
        Screenshot "$work/passover.png"
        green=$(WineGreen "$work/passover.png")
        ((green > 5000)) && break
        sleep 0.5
    done
    while ((SECONDS - started < 30)) && kill -0 "$pid" 2>/dev/null; do sleep 1; done
    local later=0
    for _ in $(seq 20); do
        Screenshot "$work/passover.png"
        later=$(WineGreen "$work/passover.png")
        ((later > 1000)) && break
        sleep 0.5
    done
    xdotool mousemove 512 384 click 1
    WaitExit "$pid" 5
    problems=$(PassedOverProblems "$log")
    local named
    named=$(grep -c "passed over" "$log")
    if ((green > 5000 && later > 1000)) && [[ $CODE == 0 && -z $problems ]]; then
        Pass "pass-over: the saver rains past the bad photos for half a minute ($green, then $later green pixels; $named named), a click ends it"
    else
        Fail "pass-over: the saver: $green then $later green pixels, exit code $CODE;$problems"
    fi
}

# ShowDepthPhotos: the saver full screen on a folder of photos that carry their depth map (the
# ones the picture checks wrote: GDepth, ExtendedXMP, Dynamic Depth, MPF, a -depth file beside a
# photo), each a dark subject in its top-left quarter before a light wall: from their depth the
# rain falls on the left alone (the subject, fitted to the top-left of the screen), where their
# gray level would rain on both halves. Uses RainsOn from settings_scenarios.sh.
ShowDepthPhotos() {
    local folder=$work/depth-photos name rained=0
    mkdir -p "$folder"
    for name in gdepth.jpg extended.jpg dynamic.jpg mpf.jpg cat.jpg cat-depth.jpg; do
        cp "$work/pictures/$name" "$folder/" || { Fail "depth photos: the checks wrote no $name"; return; }
    done
    StartInBackground "$work/depth-photos.log" wine "$saver" /s -pictures -images "$(WindowsPath "$folder")"
    RainsOn left 30 && rained=1
    cp "$work/sides.png" /tmp/wine-depth-photos.png 2>/dev/null
    xdotool mousemove 512 384 click 1
    WaitExit "$PID" 5
    if ((rained)) && [[ $CODE == 0 ]]; then
        Pass "depth photos: /s -pictures on a folder of photos carrying their depth rains from it, on the left ($SIDES): /tmp/wine-depth-photos.png"
    else
        Fail "depth photos: the rain should fall on the left alone: $SIDES; exit code $CODE; $(tr -d '\r' <"$work/depth-photos.log" | head -c 300)"
    fi
}
