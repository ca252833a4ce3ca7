// What the saver decides from the monitors of an X display, apart from Xlib so that it can be tested
// without a server: which monitors it covers, the desktop's area, the part of its window over each
// monitor, and whether the rain's window asks for the window manager's full-screen state. The
// monitors are RandR's, in its order.
#pragma once

#include "common/Rect.h"

#include <optional>
#include <span>
#include <vector>

namespace sorvane {

// A monitor as RandR lists it: its name (an atom; 0 where the whole screen stands in for it) and
// its area on the screen.
struct NamedMonitor {
    unsigned long name = 0;
    Rect area;
    bool operator==(const NamedMonitor&) const = default;
};

// The monitors to cover: RandR's, without those of no size, each area once (mirrored monitors show
// the same pixels, so one rain); none where RandR lists none (every monitor off or unplugged).
// Where the server tells nothing of its monitors (no RandR 1.5), the whole screen is one.
std::vector<NamedMonitor> MonitorsToCover(const std::optional<std::vector<NamedMonitor>>& randr,
                                          const Rect& whole_screen);

struct Desktop {
    Rect area;             // the smallest area that holds every monitor
    int monitor_count = 0; // 0 where there is none; the area is then the whole screen
};

// The desktop of the monitors, or the whole screen where there are none.
Desktop DesktopOf(std::span<const Rect> monitors, const Rect& whole_screen);
Desktop DesktopOf(std::span<const NamedMonitor> monitors, const Rect& whole_screen);

// The part of a window (its area on the screen) over each monitor, in the window's own coordinates,
// in the monitors' order; a monitor the window does not reach has none.
std::vector<NamedMonitor> PartsOver(std::span<const NamedMonitor> monitors, const Rect& window);

// Window managers take full screen to mean one monitor: over several, the borderless window on top
// at the size of them all is what covers them, so the state is asked for only where there is one.
enum class FullScreenRequest { Ask, DoNotAsk };
FullScreenRequest FullScreenRequestFor(const Desktop& desktop);

} // namespace sorvane
