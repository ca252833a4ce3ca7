// A picture of any kind as a depth image: the one conversion that the saver and sorvane-tool
// convert share. Gray levels by luminance (or the picture's own depth map, near bright), the
// centred square or the whole picture fitted into the part of the map a screen shows, resampled
// to N x N, and stored mirrored left to right so that the rain shows it upright.
#pragma once

#include "depth/DepthMap.h"
#include "platform/platform.h"

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace sorvane {

// The side of the depth map the saver makes of a picture, as the samples are.
inline constexpr int DepthMapSide = 256;
// The largest side a conversion makes: the BMP loader takes widths and heights below 32,768.
inline constexpr int LargestDepthSide = 4096;

// Where a picture goes in its square map. Without a screen, the centred square of the picture fills
// the map (as sorvane-tool convert makes it by default). With one, the whole picture is fitted,
// centred, into the part of the map that the screen shows (the rain lays the map across the
// screen's width and rows scale like columns, so a 16:9 screen shows the top 256 x 144 of 256 x
// 256), and gray 0 (far) is around it.
struct PictureFit {
    int screen_width = 0; // logical pixels; 0 x 0: the centred square
    int screen_height = 0;
    bool operator==(const PictureFit&) const = default;
    // The rows of a side x side map that the screen shows: all of them for the centred square or a
    // screen taller than wide.
    int ShownRows(int side) const;
};

// Where the picture's part lands in a size x size map: the part of the picture (in its own pixels,
// which may be fractions), and the rectangle of the map it fills.
struct MapPlacement {
    double left = 0, top = 0, across = 0, down = 0;
    int out_left = 0, out_top = 0, out_width = 0, out_height = 0;
};
MapPlacement PlaceInMap(int width, int height, int size, PictureFit fit);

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

// The same for any placement: the part of the picture resampled into its rectangle of a size x size
// map, 0 elsewhere. levels, when given, turns each pixel's rounded gray level first (a depth map's
// stored levels into near-bright ones).
std::vector<std::uint8_t> PlacedGray(const RgbaPicture& picture, int size, const MapPlacement& placement,
                                     const std::array<std::uint8_t, 256>* levels = nullptr);

// Square gray levels (top row first, as SquareGray gives them) as the 24-bit BMP that
// sorvane-tool convert writes: each row mirrored.
std::vector<std::uint8_t> DepthBmpOfGray(std::span<const std::uint8_t> gray, int size);

// The map that the BMP loader reads from the BMP that convert writes of the picture. For a size
// that is a multiple of 4, as 256 is, that is SquareGray itself; other sizes pad the BMP's rows,
// and the map is then what the loader makes of the padding (or its refusal, named "picture").
DepthMap DepthMapFromPicture(const RgbaPicture& picture, int size = DepthMapSide);

} // namespace sorvane
