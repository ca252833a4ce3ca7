// The services of a run with no screen: the real folder listing, and a virtual clock.
#pragma once

#include "common/ClockText.h"
#include "platform/posix/PosixServices.h"

#include <string>

namespace sorvane {

// Real folder listing and a clock that starts at a given time of day and moves only when the
// rain pauses. Messages go to stderr.
class VirtualClockServices : public PosixServices {
  public:
    explicit VirtualClockServices(long start_milliseconds_of_day) : clock_(start_milliseconds_of_day) {}

    std::string TimeOfDayText() override { return clock_.Text(); }
    void Pause(int milliseconds) override { clock_.Advance(milliseconds); }

  private:
    VirtualClock clock_;
};

} // namespace sorvane
