// The flash limit: at most three coloured flashes within any window of frames lasting a second.
#include "rain/FlashLimit.h"

#include <algorithm>

namespace sorvane {

Flash FlashLimit::Next(long frame)
{
    // With three coloured flashes remembered, a fourth is allowed only when the oldest of them
    // lies a whole window back: the four then never fit in one window.
    if (count_ == FlashesPerSecondAllowed && frame - recent_.front() < window_frames_)
        return Flash::Withheld;
    std::shift_left(recent_.begin(), recent_.end(), 1);
    recent_.back() = frame;
    count_ = std::min(count_ + 1, FlashesPerSecondAllowed);
    return Flash::Coloured;
}

} // namespace sorvane
