// Whether anyone can see the saver's window, and so whether drawing is worth anything: the monitors'
// power as the DPMS extension reports it, and a host's window mapped or hidden under others. Nothing
// of the rain can be observed while no one can see it, so it waits where it stands and carries on
// from there. Pure decisions, apart from Xlib, so that a server without DPMS (Xvfb, Xorg's dummy
// driver) cannot hide a fault in them.
#pragma once

#include <chrono>

namespace sorvane {

enum class Drawing { Draw, Wait };

// The DPMS power levels as the protocol numbers them (DPMSModeOn ... DPMSModeOff).
inline constexpr unsigned DpmsOn = 0;
inline constexpr unsigned DpmsStandby = 1;
inline constexpr unsigned DpmsSuspend = 2;
inline constexpr unsigned DpmsOff = 3;

struct DpmsReport {
    bool extension = false;        // the server has the DPMS extension
    bool capable = false;          // and its monitors can be powered down
    bool enabled = false;          // and power saving is on
    unsigned power_level = DpmsOn; // the level the monitors are at
};

// Waits while the monitors are in standby, suspended or off; draws wherever the server cannot
// tell (no extension, not capable, power saving off) or names a level it does not know.
Drawing DrawingForDpms(const DpmsReport& report);

// A window is seen while it is mapped and not fully covered by others.
enum class Mapping { Mapped, Unmapped };
enum class Visibility { Unobscured, PartlyObscured, FullyObscured };
Drawing DrawingForWindow(Mapping mapping, Visibility visibility);

// What a window knows of being seen, kept up to date from its events and from DPMS, which is asked
// at most once a second (a round trip to the server each time).
class Sight {
  public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::milliseconds LookAgain{1000};

    // probed: what the server said of DPMS at the start; where it cannot power monitors down it
    // is never asked again.
    explicit Sight(const DpmsReport& probed = {}, Mapping mapping = Mapping::Mapped)
        : dpms_(probed), mapping_(mapping)
    {
    }

    // MapNotify and UnmapNotify.
    void Map(Mapping mapping) { mapping_ = mapping; }
    // VisibilityNotify, which only a viewable window hears: one whose parent was unmapped hears
    // nothing of its own mapping when it shows again, but hears this.
    void See(Visibility visibility)
    {
        mapping_ = Mapping::Mapped;
        visibility_ = visibility;
    }
    // Whether DPMS is to be asked now, and its answer.
    bool DpmsDue(Clock::time_point now) const { return dpms_.capable && (!asked_ || now >= next_look_); }
    void DpmsSays(const DpmsReport& report, Clock::time_point now)
    {
        dpms_ = report;
        asked_ = true;
        next_look_ = now + LookAgain;
    }
    const DpmsReport& Dpms() const { return dpms_; }

    Drawing Now() const
    {
        return DrawingForDpms(dpms_) == Drawing::Wait ? Drawing::Wait
                                                      : DrawingForWindow(mapping_, visibility_);
    }

  private:
    DpmsReport dpms_;
    Mapping mapping_;
    Visibility visibility_ = Visibility::Unobscured;
    bool asked_ = false;
    Clock::time_point next_look_{};
};

} // namespace sorvane
