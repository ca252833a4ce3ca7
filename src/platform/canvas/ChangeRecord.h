// The record of what changed on a canvas since a window last showed it. Changes are kept as 16 x 16
// tiles: a frame's scattered stamps then become a few dozen rectangles to show rather than
// thousands, and marking an area costs a few bytes whatever was drawn there. The areas themselves
// are kept beside the tiles, up to a number, for windows whose copies cost by the pixel: a frame of
// rain at 1080p marks about 100 areas of about 5,000 pixels in all, which its tiles make ten times
// that (bench/RESULTS.md).
#pragma once

#include "common/Rect.h"

#include <cstdint>
#include <vector>

namespace sorvane {

class ChangeRecord {
  public:
    // A canvas of this size with nothing changed.
    void Resize(int width, int height);
    // The area changed, clipped to the canvas.
    void Mark(const Rect& area);
    void MarkAll();
    // The areas changed since the last call, clipped to the canvas and coalesced: tiles side by side
    // make one rectangle, and one exactly under another extends it downwards.
    std::vector<Rect> Take();
    // The same changes, each area as it was marked (clipped, not joined, possibly overlapping);
    // what Take gives where the whole canvas was marked or more than MostAreas areas were.
    // Either take ends the record.
    std::vector<Rect> TakeAreas();
    static constexpr std::size_t MostAreas = 1024;

  private:
    // Ends the record: nothing marked.
    void Forget();

    int width_ = 0;
    int height_ = 0;
    int tiles_across_ = 0;
    int tiles_down_ = 0;
    std::vector<std::uint8_t> tiles_;
    bool any_ = false;
    bool all_ = false;
    std::vector<Rect> areas_;
    bool areas_overflowed_ = false;
};

} // namespace sorvane
