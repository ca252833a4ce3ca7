// The flash limit: a safety mend for photosensitive viewers. The image switch flashes the whole
// screen in a saturated colour, and short budgets in a row could put four of those flashes into
// one second; the limit lets at most three coloured flashes fall within any one second, and the
// switch that would make a fourth clears to black without its colour.
#pragma once

#include <array>

namespace sorvane {

inline constexpr int FlashesPerSecondAllowed = 3;

enum class Flash { Coloured, Withheld };

class FlashLimit {
  public:
    // The window is counted in frames, not read from a clock, so that a run is the same every
    // time: every frame pauses at least its frame pause, so a window of
    // ceil(1000 / frame pause) frames never lasts less than one second.
    explicit FlashLimit(int frame_pause_milliseconds)
        : window_frames_((1000 + frame_pause_milliseconds - 1) / frame_pause_milliseconds)
    {
    }

    // For the flash that ends frame `frame` (frames counted from the start of the run): whether it
    // may show its colour. A coloured flash is remembered; a withheld one is not, since it shows
    // nothing but black.
    Flash Next(long frame);

    int WindowFrames() const { return window_frames_; }

  private:
    int window_frames_;
    // The frames of the last coloured flashes, oldest first; 0 where there was none yet.
    std::array<long, FlashesPerSecondAllowed> recent_{};
    int count_ = 0;
};

} // namespace sorvane
