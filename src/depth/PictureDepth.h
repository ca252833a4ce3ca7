// A picture of any kind as a depth image: the one conversion that the saver and sorvane-tool
// convert share. Gray levels by luminance, the centred square, resampled to N x N, and stored
// mirrored left to right so that the rain shows it upright.
#pragma once

#include "depth/DepthMap.h"

#include <cstdint>
#include <span>
#include <vector>

namespace sorvane {

// The side of the depth map the saver makes of a picture, as the samples are.
inline constexpr int DepthMapSide = 256;
// The largest side a conversion makes: the BMP loader takes widths and heights below 32,768.
inline constexpr int LargestDepthSide = 4096;

// Gray levels (0..255 as reals) of an RGBA picture, top row first: 0.299 R + 0.587 G + 0.114 B,
// composited over black by the alpha.
std::vector<float> LuminanceOf(std::span<const std::uint8_t> rgba, int width, int height);

// The centred square of side min(width, height), resampled to size x size: area averaging when
// shrinking, bilinear when growing. Rounded to whole levels, top row first.
std::vector<std::uint8_t> SquareResample(std::span<const float> gray, int width, int height, int size);

// Each row reversed. The rain reads column c from the right edge of a stored picture, so a
// picture stored mirrored appears the right way round.
std::vector<std::uint8_t> MirrorRows(std::span<const std::uint8_t> gray, int width, int height);

// SquareResample of LuminanceOf, a row at a time, so that a large picture needs no second copy
// of itself. The picture must hold width * height * 4 bytes, width and height at least 1.
std::vector<std::uint8_t> SquareGray(const RgbaPicture& picture, int size);

// Square gray levels (top row first, as SquareGray gives them) as the 24-bit BMP that
// sorvane-tool convert writes: each row mirrored.
std::vector<std::uint8_t> DepthBmpOfGray(std::span<const std::uint8_t> gray, int size);

// The map that the BMP loader reads from the BMP that convert writes of the picture. For a size
// that is a multiple of 4, as 256 is, that is SquareGray itself; other sizes pad the BMP's rows,
// and the map is then what the loader makes of the padding (or its refusal, named "picture").
DepthMap DepthMapFromPicture(const RgbaPicture& picture, int size = DepthMapSide);

} // namespace sorvane
