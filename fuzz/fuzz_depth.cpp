// Fuzz target for the container walk of photos that carry a depth map, and the header reader in
// front of every decoder: any bytes through the JPEG segments, the XMP packets (standard and
// extended), base64, the Dynamic Depth directory and the MPF index, and through the size, the
// orientation tag, the end of a JPEG and the HEIF test. They must answer or find nothing; a map
// found must be a part of what was given or decoded from it, never larger than the input allows.
#include "common/PictureHeader.h"
#include "depth/DepthContainer.h"

#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::span<const std::uint8_t> bytes(data, size);
    if (const auto found = sorvane::FindEmbeddedDepth(bytes)) {
        if (found->encoded.empty() || found->encoded.size() > size)
            std::abort();
        if (found->source == sorvane::DepthSource::GrayLevel)
            std::abort();
    }
    if (const auto header = sorvane::ReadHeaderSize(bytes);
        header && (header->width < 0 || header->height < 0))
        std::abort();
    const int tag = sorvane::ReadOrientationTag(bytes);
    if (tag < 1 || tag > 8)
        std::abort();
    if (const auto length = sorvane::JpegLength(bytes); length && *length > size)
        std::abort();
    (void)sorvane::IsHeif(bytes);
    const auto decoded = sorvane::DecodeBase64(std::string_view(reinterpret_cast<const char*>(data), size));
    if (decoded && decoded->size() > size * 3 / 4 + 3)
        std::abort();
    return 0;
}
