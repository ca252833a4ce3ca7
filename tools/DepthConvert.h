// Turning an ordinary picture into a depth image the saver can show: luminance, a centred square
// crop, resampling to N x N, and the left-right mirror that undoes the saver's own.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace sorvane::tool {

inline constexpr int LargestConvertSize = 4096;

// Gray levels (0..255 as reals) of an RGBA picture, top row first: 0.299 R + 0.587 G + 0.114 B,
// composited over black by the alpha.
std::vector<float> LuminanceOf(std::span<const std::uint8_t> rgba, int width, int height);

// The centred square of side min(width, height), resampled to size x size: area averaging when
// shrinking, bilinear when growing. Rounded to whole levels, top row first.
std::vector<std::uint8_t> SquareResample(std::span<const float> gray, int width, int height, int size);

// Each row reversed. The saver reads column c of the rain from the right edge of the stored
// picture, so a picture stored mirrored appears the right way round.
std::vector<std::uint8_t> MirrorRows(std::span<const std::uint8_t> gray, int width, int height);

// Reads a PNG, JPEG, BMP or PGM file and returns the depth image as a 24-bit BMP of size x size.
// Throws std::runtime_error with the reason when the file cannot be read.
std::vector<std::uint8_t> ConvertToDepthBmp(const std::string& path, int size, bool invert);

} // namespace sorvane::tool
