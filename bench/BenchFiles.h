// Scratch files for the benchmarks: a temporary folder removed at exit, and a depth map filled
// with a smooth pattern so that the rain's stamps use many font sizes, as a real image does.
#pragma once

#include "depth/DepthMap.h"

#include <string>

namespace sorvane::bench {

// A fresh folder under the system's temporary folder; removed with everything in it at exit.
std::string ScratchFolder(const std::string& tag);
void WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes);
// Gray levels, top row first, of a width x height map with every level from 0 to 255.
std::vector<std::uint8_t> PatternGray(int width, int height);

} // namespace sorvane::bench
