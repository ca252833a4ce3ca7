// The loader: a 24-bit BMP read into the gray levels of a DepthMap.
#pragma once

#include "depth/DepthMap.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace sorvane {

// Reads a 24-bit BMP. Throws RunTimeError naming the file and the reason when it cannot be read
// or used.
DepthMap LoadDepthMap(const std::string& path);
DepthMap LoadDepthMapFromMemory(std::span<const std::uint8_t> bytes, std::string_view name);

} // namespace sorvane
