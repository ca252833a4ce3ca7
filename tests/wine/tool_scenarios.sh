# sorvane-tool.exe under Wine, sourced by run_wine_tests.sh (which gives work, tool, build_dir, the
# pictures that pictures.sh made in $work/pictures and the tally): convert by WIC, upright by the
# orientation tag, names outside the code page, a picture too large refused by name, dump, a
# render drawn with GDI that comes out the same every time, and a photo that carries its depth map
# (docs/depth-photo.jpg): convert --screen takes its depth, and render --pictures of it is convert
# --screen followed by render of the depth image; its rain and its gray-level rain are kept in /tmp.

# ToolRun NAME WORD...: runs the tool; sets CODE and OUTPUT (what it printed, both streams).
ToolRun() {
    wine "$tool" "${@:2}" >"$work/tool-$1.log" 2>&1
    CODE=$?
    OUTPUT=$(tr -d '\r' <"$work/tool-$1.log")
}

# HalfMeans PGM: "LEFT RIGHT", the mean gray (0 to 1) of each half.
HalfMeans() {
    local width height
    width=$(identify -format %w "$1")
    height=$(identify -format %h "$1")
    echo "$(convert "$1" -crop "$((width / 2))x$height+0+0" -format '%[fx:mean]' info:)" \
        "$(convert "$1" -crop "$((width / 2))x$height+$((width / 2))+0" -format '%[fx:mean]' info:)"
}

RunToolScenarios() {
    local dir="$work/tool ü 深度" left right
    mkdir -p "$dir"
    convert -size 200x300 xc:white -size 200x300 xc:black +append "$dir/lit left.png"
    local picture converted dumped
    picture=$(WindowsPath "$dir/lit left.png")
    converted=$(WindowsPath "$dir/depth ü.bmp")
    dumped=$(WindowsPath "$dir/dump.pgm")

    # A picture lit on its left: stored mirrored (lit on the right in a viewer), read back by the
    # saver's loader upright (lit on the left).
    ToolRun convert convert "$picture" "$converted" && ToolRun dump dump "$converted" "$dumped"
    read -r left right <<<"$(HalfMeans "$dir/dump.pgm" 2>/dev/null)"
    local stored
    stored=$(HalfMeans "$dir/depth ü.bmp" 2>/dev/null)
    if [[ $CODE == 0 && $OUTPUT == "256 x 256, 65536 levels" ]] &&
        awk -v l="$left" -v r="$right" -v s="$stored" 'BEGIN { split(s, m, " "); exit !(l > 0.95 && r < 0.05 && m[1] < 0.05 && m[2] > 0.95) }'; then
        Pass "tool: convert (WIC) and dump, names outside the code page: stored mirrored ($stored), read upright ($left $right)"
    else
        Fail "tool: convert and dump: exit code $CODE, [$OUTPUT]; stored halves $stored, read halves $left $right"
    fi

    # Upright by the orientation tag: the same depth image of the picture stored turned.
    ToolRun upright convert "$(WindowsPath "$work/pictures/upright.png")" "$(WindowsPath "$dir/upright.bmp")"
    ToolRun turned convert "$(WindowsPath "$work/pictures/o6.tif")" "$(WindowsPath "$dir/turned.bmp")"
    if [[ $CODE == 0 ]] && cmp -s "$dir/upright.bmp" "$dir/turned.bmp"; then
        Pass "tool: a TIFF stored turned and tagged 6 converts to the same depth image as the upright picture"
    else
        Fail "tool: the TIFF tagged 6 converts to another depth image than the upright one: exit code $CODE, $OUTPUT"
    fi

    # Too large: refused by name, exit code 1, no output written.
    convert -size 64x32 xc:gray "$dir/small.jpg"
    # The frame header's height and width, patched to 20000 x 20000.
    local offset
    offset=$(LC_ALL=C grep -obUaP '\xff\xc0' "$dir/small.jpg" | head -n 1 | cut -d: -f1)
    printf '\x4e\x20\x4e\x20' | dd of="$dir/small.jpg" bs=1 seek=$((offset + 5)) conv=notrunc status=none
    ToolRun huge convert "$(WindowsPath "$dir/small.jpg")" "$(WindowsPath "$dir/huge.bmp")"
    if [[ $CODE == 1 && $OUTPUT == *"small.jpg: the picture is 20000 x 20000 pixels, more than the 64 megapixels"* && ! -e $dir/huge.bmp ]]; then
        Pass "tool: a JPEG of 20000 x 20000 is refused by name: $OUTPUT"
    else
        Fail "tool: the 20000 x 20000 JPEG: exit code $CODE, [$OUTPUT]"
    fi

    # A depth photo: its depth through WIC from memory, and render --pictures as convert --screen.
    local photo=$here/../../docs/depth-photo.jpg
    cp "$photo" "$dir/photo.jpg"
    ToolRun depth convert "$(WindowsPath "$dir/photo.jpg")" "$(WindowsPath "$dir/photo.bmp")" --screen 960x540
    local said=$OUTPUT
    ToolRun gray convert "$(WindowsPath "$dir/photo.jpg")" "$(WindowsPath "$dir/gray.bmp")" --screen 960x540 --gray
    local gray_said=$OUTPUT
    RenderView() { # RenderView NAME WORD...: the render of a view, to NAME.png and NAME.txt
        local name=$1
        shift
        ToolRun "render-$name" render "$@" --size 960x540 --frames 900 --clock 12:00:27 \
            --out "$(WindowsPath "$dir/$name.png")" --trace "$(WindowsPath "$dir/$name.txt")"
    }
    RenderView pictures --pictures --image "$(WindowsPath "$dir/photo.jpg")"
    RenderView converted --image "$(WindowsPath "$dir/photo.bmp")"
    RenderView gray --image "$(WindowsPath "$dir/gray.bmp")"
    cp "$dir/pictures.png" /tmp/wine-depth-rain.png 2>/dev/null
    cp "$dir/gray.png" /tmp/wine-gray-rain.png 2>/dev/null
    if [[ $said == "depth from its depth map (Dynamic Depth)" && $gray_said == "depth from the gray level" ]] &&
        cmp -s <(awk '$1 != "image"' "$dir/pictures.txt") <(awk '$1 != "image"' "$dir/converted.txt") &&
        cmp -s "$dir/pictures.png" "$dir/converted.png" && ! cmp -s "$dir/pictures.png" "$dir/gray.png" &&
        [[ $(wc -l <"$dir/pictures.txt") -gt 1000 ]]; then
        Pass "tool: a photo's depth map (Dynamic Depth) through WIC; render --pictures is convert --screen then render; rain /tmp/wine-depth-rain.png, gray-level rain /tmp/wine-gray-rain.png"
    else
        Fail "tool: the depth photo: convert said [$said] and with --gray [$gray_said]; render --pictures and convert --screen then render $(cmp -s "$dir/pictures.png" "$dir/converted.png" && echo agree || echo differ)"
    fi

    # The render: the saver's drawing into a picture, the same PNG and trace every time.
    local run
    for run in 1 2; do
        ToolRun render render --images "$(WindowsPath "$build_dir/SorvaneBMP")" --size 320x240 --frames 300 \
            --clock 12:00:00 --out "$(WindowsPath "$dir/render$run.png")" --trace "$(WindowsPath "$dir/trace$run.txt")"
    done
    local green
    green=$(WineGreen "$dir/render1.png" 2>/dev/null)
    if [[ $CODE == 0 ]] && cmp -s "$dir/render1.png" "$dir/render2.png" && cmp -s "$dir/trace1.txt" "$dir/trace2.txt" &&
        [[ $(identify -format %wx%h "$dir/render1.png") == 320x240 ]] && ((green > 2000)); then
        cp "$dir/render1.png" /tmp/wine-tool-render.png
        Pass "tool: render draws the rain with GDI (320 x 240, $green green pixels), the same PNG and trace ($(wc -l <"$dir/trace1.txt") lines) twice: /tmp/wine-tool-render.png"
    else
        Fail "tool: render: exit code $CODE, [$OUTPUT], $green green pixels; the two runs $(cmp -s "$dir/render1.png" "$dir/render2.png" && echo agree || echo differ)"
    fi

    # The settings file is the Linux saver's: on Windows, config says where the settings are kept.
    ToolRun config config --scale 2
    if [[ $CODE == 1 && $OUTPUT == *"registry"*"Settings dialog"* ]]; then
        Pass "tool: config says the Windows saver keeps its settings in the registry"
    else
        Fail "tool: config: exit code $CODE, [$OUTPUT]"
    fi
    ToolRun version --version
    if [[ $CODE == 0 && $OUTPUT =~ ^sorvane-tool\ [0-9]+\.[0-9]+\.[0-9]+$ ]]; then
        Pass "tool: --version prints $OUTPUT"
    else
        Fail "tool: --version: exit code $CODE, [$OUTPUT]"
    fi
}
