// What changed and is still to be shown, with one rule for every list of it: the canvas's record of
// its drawing, and what each window's presenting still lacks (an X11 image, each Wayland buffer).
// The areas are kept as they were added (clipped, not joined, possibly overlapping), up to
// MostAreas of them: a window's copies cost by the pixel, and a frame of rain at 1080p adds about
// 100 areas of about 5,000 pixels in all. Past that (a canvas drawn all over, a buffer the
// compositor held for many frames) they become the 16 x 16 tiles that hold them, coalesced into a
// few dozen rectangles however many areas there were (bench/RESULTS.md).
#pragma once

#include "common/Rect.h"

#include <cstdint>
#include <span>
#include <vector>

namespace sorvane {

class DamageList {
  public:
    static constexpr std::size_t MostAreas = 1024;

    // Bounds of this size, and nothing in the list.
    void Resize(int width, int height);
    // An area changed; clipped to the bounds, and left out where nothing of it is inside.
    void Add(const Rect& area);
    void Add(std::span<const Rect> areas);
    // Everything changed.
    void AddAll();
    bool Empty() const { return !all_ && areas_.empty() && !tiled_; }

    // What changed since the last take, and the list emptied: the whole bounds where everything
    // changed; else the areas as added, or past MostAreas their tiles, coalesced (tiles side by side
    // make one rectangle, and one exactly under another extends it downwards).
    std::vector<Rect> Take();

  private:
    void MarkTiles(const Rect& clipped);
    std::vector<Rect> TakeTiles();
    void Forget();

    int width_ = 0;
    int height_ = 0;
    std::vector<Rect> areas_;
    bool all_ = false;
    // Past MostAreas: the tiles, made at the first overflow and kept for the next.
    bool tiled_ = false;
    int tiles_across_ = 0;
    int tiles_down_ = 0;
    std::vector<std::uint8_t> tiles_;
};

} // namespace sorvane
