# MakePictures DIR: the pictures the Wine checks decode, made with ImageMagick (sourced by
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
#   as ImageMagick would set aside gigabytes to make it).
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
