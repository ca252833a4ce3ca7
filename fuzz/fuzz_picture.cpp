// Fuzz target for the picture-to-depth conversion: the first bytes choose a picture's width and
// height (1 to 96) and the depth image's side (1 to 68, small enough for hundreds of runs a second
// under the sanitizers, large enough to shrink, grow and pad), the rest fill its RGBA, repeated.
// The map must be what the loader reads from the BMP that convert writes, step by step as convert
// took them; a side whose BMP the loader refuses must be refused with a RunTimeError.
#include "common/Ending.h"
#include "depth/BmpLoader.h"
#include "depth/PictureDepth.h"
#include "depth/SampleImages.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 6)
        return 0;
    const int width = 1 + (data[0] | data[1] << 8) % 96, height = 1 + (data[2] | data[3] << 8) % 96;
    const int side = 1 + (data[4] | data[5] << 8) % 68;
    sorvane::RgbaPicture picture{width, height, std::vector<std::uint8_t>(std::size_t(width) * height * 4)};
    for (std::size_t i = 0; i < picture.rgba.size(); ++i)
        picture.rgba[i] = size > 6 ? data[6 + i % (size - 6)] : 0;

    const auto gray =
        sorvane::SquareResample(sorvane::LuminanceOf(picture.rgba, width, height), width, height, side);
    const auto bmp = sorvane::EncodeGrayBmp(side, side, sorvane::MirrorRows(gray, side, side));
    bool refused = false;
    sorvane::DepthMap expected, map;
    try {
        expected = sorvane::LoadDepthMapFromMemory(bmp, "picture");
    } catch (const sorvane::RunTimeError&) {
        refused = true;
    }
    try {
        map = sorvane::DepthMapFromPicture(picture, side);
        if (refused)
            std::abort();
    } catch (const sorvane::RunTimeError&) {
        if (!refused)
            std::abort();
    }
    if (map.Width != expected.Width || map.Height != expected.Height || map.Pixels != expected.Pixels)
        std::abort();
    return 0;
}
