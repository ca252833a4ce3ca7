// The monitors Windows shows, as a plain list that a layout can take: each monitor's rectangle and
// work area in the virtual screen's coordinates (physical pixels; the primary monitor's top-left is
// 0,0, so a monitor left of or above it has negative coordinates, and there may be gaps), its dpi,
// and which is the primary. EnumerateMonitors asks the system (user32, shcore where the system has
// it); the rest is plain rules, testable anywhere: where the full-screen saver puts its windows,
// one a monitor, all showing the one rain laid out over the virtual screen.
#pragma once

#include "common/Rect.h"

#include <cstdint>
#include <span>
#include <vector>

namespace sorvane {

struct MonitorInfo {
    Rect bounds;
    Rect work_area;
    double dpi = 96.0; // the effective dpi, the one the user's scaling setting gives
    bool primary = false;
    bool operator==(const MonitorInfo&) const = default;
};

// The monitors in the order the system lists them; empty only when the system lists none.
std::vector<MonitorInfo> EnumerateMonitors();

// A monitor's (an HMONITOR's) effective dpi; before Windows 8.1, which has no dpi of a monitor's
// own, the system's.
double MonitorDpi(std::uintptr_t monitor);

// The smallest rectangle that holds every monitor: the virtual screen.
Rect VirtualScreenOf(std::span<const MonitorInfo> monitors);

// One window of the full-screen saver: the monitor it covers, in screen pixels, and where that
// monitor's top-left lies in the rain's picture (pixels from the virtual screen's top-left).
struct PanePlace {
    Rect window;
    int origin_x = 0;
    int origin_y = 0;
    bool operator==(const PanePlace&) const = default;
};

struct PanePlan {
    Rect virtual_screen;
    std::vector<PanePlace> panes; // the primary monitor's first, then the others top to bottom, left to right
    bool operator==(const PanePlan&) const = default;
};

// A window for every monitor (one for monitors that show the same pixels, as mirrored ones do);
// with no monitor listed, one window over fallback (the system's own virtual screen).
PanePlan PlanPanes(std::span<const MonitorInfo> monitors, const Rect& fallback);

} // namespace sorvane
