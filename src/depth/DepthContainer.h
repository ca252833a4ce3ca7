// The depth map that a photo carries beside its picture, found by walking its container: Google's
// depth map metadata (GDepth, in XMP or ExtendedXMP), Android's Dynamic Depth 1.0 (a depth item
// appended after the picture) and Apple's portrait JPEG (a disparity or depth image in the MPF
// index). Only the walk is ours (JPEG segments, XMP properties, base64, the MPF index); the map
// itself is a PNG or JPEG that the platform's decoders read. Like the BMP loader, the walk is
// bounded and refuses politely: metadata that is broken or lies (lengths past the end, a base64
// error, an item that is not where it is said to be) gives no map rather than a read out of bounds.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace sorvane {

enum class DepthSource {
    GrayLevel,    // no depth map: the picture's gray level
    GDepth,       // Google's depth map metadata
    DynamicDepth, // Android's Dynamic Depth
    AppleMpf,     // Apple's disparity or depth image in the MPF index
    Heif,         // the auxiliary depth image of a HEIF file
    FileBeside,   // NAME-depth.png (or .jpg) beside the picture
};

// "the gray level", "GDepth", ...: how the tool reports it.
std::string_view DepthSourceName(DepthSource source);

// Stored level to the rain's gray level, near bright.
using DepthLevels = std::array<std::uint8_t, 256>;
inline constexpr DepthLevels SameLevels()
{
    DepthLevels levels{};
    for (int i = 0; i < 256; ++i)
        levels[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i);
    return levels;
}
inline constexpr DepthLevels SwappedLevels()
{
    DepthLevels levels{};
    for (int i = 0; i < 256; ++i)
        levels[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(255 - i);
    return levels;
}

// The levels of a Google range-coded map (GDepth, Dynamic Depth), where a stored 0 is near and 255
// far. RangeInverse stores normalised inverse depth, so its levels only swap; RangeLinear stores
// depth, which is turned into inverse depth between near and far (where they are usable) so that
// both come out as depth estimators write theirs.
DepthLevels RangeLevels(std::string_view format, double near_depth, double far_depth);

struct EmbeddedDepth {
    DepthSource source = DepthSource::GrayLevel;
    std::vector<std::uint8_t> encoded; // the map's own file, a PNG or JPEG
    DepthLevels levels = SameLevels();
};

// The depth map that a JPEG's bytes carry: Dynamic Depth first, then GDepth, then the MPF
// disparity or depth image; nullopt when it carries none that can be found whole.
std::optional<EmbeddedDepth> FindEmbeddedDepth(std::span<const std::uint8_t> file);

// Base64 (RFC 4648's alphabet; white space is passed over, '=' ends it); nullopt on any other
// character or a length that does not decode.
std::optional<std::vector<std::uint8_t>> DecodeBase64(std::string_view text);

} // namespace sorvane
