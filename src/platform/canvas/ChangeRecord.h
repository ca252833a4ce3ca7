// The record of what changed on a canvas since a window last showed it. Changes are kept as 16 x 16
// tiles: a frame's scattered stamps then become a few dozen rectangles to show rather than
// thousands, and marking an area costs a few bytes whatever was drawn there.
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

  private:
    int width_ = 0;
    int height_ = 0;
    int tiles_across_ = 0;
    int tiles_down_ = 0;
    std::vector<std::uint8_t> tiles_;
    bool any_ = false;
    bool all_ = false;
};

} // namespace sorvane
