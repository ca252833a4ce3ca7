// The depth image as the rain reads it: the DepthMap record.
#pragma once

#include <cstdint>
#include <vector>

namespace sorvane {

struct DepthMap {
    std::int32_t Width = 0;
    std::int32_t Height = 0;
    // One gray level per 3 bytes of pixel data, in reverse file order: row r, column c of the
    // rain is at r * Width + c (upright, mirrored left to right for unpadded rows).
    std::vector<std::uint8_t> Pixels;
};

} // namespace sorvane
