// Whether anyone can see the saver's window, and so whether drawing is worth anything: the monitors'
// power as the DPMS extension reports it, and a host's window mapped or hidden under others. Nothing
// of the rain can be observed while no one can see it, so it waits where it stands and carries on
// from there. Pure decisions, apart from Xlib, so that a server without DPMS (Xvfb, Xorg's dummy
// driver) cannot hide a fault in them.
#pragma once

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

} // namespace sorvane
