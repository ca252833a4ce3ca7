// Fuzz target for the Linux decoding path: any bytes through the gdk-pixbuf decoder (the kinds it
// takes, the size refused from the header, the orientation), then the conversion. They either give
// a picture whose pixels are all there and a depth map of the saver's size, or are refused with a
// RunTimeError. Anything else is a failure.
#include "common/Ending.h"
#include "depth/PictureDepth.h"
#include "platform/pixbuf/PixbufDecoder.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    try {
        const sorvane::RgbaPicture picture =
            sorvane::DecodePictureBytes(std::span(data, size), {"fuzz", sorvane::DepthMapSide, nullptr});
        if (picture.width < 1 || picture.height < 1 ||
            static_cast<std::int64_t>(picture.width) * picture.height > sorvane::LargestPicturePixels ||
            picture.rgba.size() != static_cast<std::size_t>(picture.width) * picture.height * 4)
            std::abort();
        const sorvane::DepthMap map = sorvane::DepthMapFromPicture(picture);
        if (map.Width != sorvane::DepthMapSide || map.Pixels.size() != 256u * 256u)
            std::abort();
    } catch (const sorvane::RunTimeError&) {
    }
    return 0;
}
