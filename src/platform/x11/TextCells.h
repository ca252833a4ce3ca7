// What the rain changed since the window last showed it, as exactly as its drawing calls tell it:
// the cell of each text drawn, which is all a text may change (the canvas draws nothing outside a
// cell). The canvas's own record is of 16-pixel tiles: at 1080p a frame of rain changes about 100
// cells of about 5,000 pixels in all, which its tiles make about 55,000, and the X server's copies
// cost by the pixel (its reads of memory the saver has just written). Measured in bench/RESULTS.md.
#pragma once

#include "common/Rect.h"

#include <vector>

namespace sorvane {

class TextCells {
  public:
    // A text drawn in this cell (in the canvas's pixels).
    void Drawn(const Rect& cell) { cells_.push_back(cell); }

    // The areas to show, given the canvas's own record of what changed since the last time, and
    // starts a new record. Where the canvas changed as a whole (a new background, a repaint), or
    // nothing was drawn as text, the canvas's record is the answer; otherwise the cells, within
    // the canvas. Nothing where the canvas records no change.
    std::vector<Rect> Take(std::vector<Rect> canvas_changes, const Rect& canvas);

  private:
    std::vector<Rect> cells_;
};

} // namespace sorvane
