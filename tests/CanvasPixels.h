// What the canvas tests look at: the rain's font, a canvas's pixels, and where they differ from a
// colour.
#pragma once

#include "platform/canvas/Canvas.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <string>
#include <vector>

namespace sorvane::testing {

inline const std::string& FontFile()
{
    static const std::string file = FindRainFontFile();
    return file;
}

struct Bounds {
    int left = INT_MAX;
    int top = INT_MAX;
    int right = INT_MIN;  // exclusive
    int bottom = INT_MIN; // exclusive
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool Empty() const { return right == INT_MIN; }
    void Include(int x, int y)
    {
        left = std::min(left, x);
        top = std::min(top, y);
        right = std::max(right, x + 1);
        bottom = std::max(bottom, y + 1);
    }
};

inline Bounds BoundsOfPixelsNot(const std::vector<std::uint32_t>& pixels, int width, std::uint32_t value)
{
    Bounds bounds;
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        if (pixels[i] != value)
            bounds.Include(static_cast<int>(i % width), static_cast<int>(i / width));
    }
    return bounds;
}

// Where the canvas holds anything but black, and how many such pixels, leaving out the rows from
// skip_top up to skip_bottom.
inline Bounds LitBounds(const Canvas& canvas, long* count = nullptr, int skip_top = 0, int skip_bottom = 0)
{
    Bounds bounds;
    long lit = 0;
    for (int y = 0; y < canvas.Height(); ++y) {
        if (y >= skip_top && y < skip_bottom)
            continue;
        const auto* row =
            reinterpret_cast<const std::uint32_t*>(reinterpret_cast<const unsigned char*>(canvas.Pixels()) +
                                                   static_cast<long>(y) * canvas.PitchBytes());
        for (int x = 0; x < canvas.Width(); ++x) {
            if (row[x] != 0) {
                ++lit;
                bounds.Include(x, y);
            }
        }
    }
    if (count != nullptr)
        *count = lit;
    return bounds;
}

inline std::vector<std::uint32_t> Snapshot(const Canvas& canvas)
{
    std::vector<std::uint32_t> pixels;
    for (int y = 0; y < canvas.Height(); ++y) {
        for (int x = 0; x < canvas.Width(); ++x)
            pixels.push_back(canvas.PixelAt(x, y));
    }
    return pixels;
}

} // namespace sorvane::testing
