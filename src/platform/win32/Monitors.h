// The monitors Windows shows, as a plain list that a layout can take: each monitor's rectangle and
// work area in the virtual screen's coordinates (physical pixels; the primary monitor's top-left is
// 0,0, so a monitor left of or above it has negative coordinates, and there may be gaps), its dpi,
// its device name and which is the primary. EnumerateMonitors asks the system (user32, shcore where
// the system has it); the rest is plain rules, testable anywhere: which rains the full-screen saver
// runs and where each of its windows, one a monitor, shows which part of which rain at which density.
#pragma once

#include "common/Density.h"
#include "common/Rect.h"
#include "platform/layout/ScreenLayout.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace sorvane {

struct MonitorInfo {
    Rect bounds;
    Rect work_area;
    double dpi = 96.0; // the effective dpi, the one the user's scaling setting gives
    bool primary = false;
    std::string name; // the system's device name (\\.\DISPLAY2): the same monitor keeps it
    bool operator==(const MonitorInfo&) const = default;
};

// The monitors in the order the system lists them; empty when the system lists none.
std::vector<MonitorInfo> EnumerateMonitors();

// A monitor's (an HMONITOR's) effective dpi; before Windows 8.1, which has no dpi of a monitor's
// own, the system's.
double MonitorDpi(std::uintptr_t monitor);

// The smallest rectangle that holds every monitor: the virtual screen.
Rect VirtualScreenOf(std::span<const MonitorInfo> monitors);

// One rain of the full-screen saver: the name that follows it from one plan to the next (its
// monitor's, or one name for the rain across them all), and its logical screen in 96-dpi pixels.
struct PlannedRain {
    std::string name;
    RainScreen screen;
    bool operator==(const PlannedRain& other) const
    {
        return name == other.name && screen.width == other.screen.width &&
               screen.height == other.screen.height;
    }
};

// One window of the full-screen saver: the monitor it covers (its name and rectangle, in screen
// pixels), the rain it shows, where the window's top-left lies on that rain's picture in the
// monitor's own pixels (the rain's place of the monitor times its density), and that density.
struct RainPane {
    std::string monitor;
    Rect window;
    int rain = 0; // an index into RainPlan::rains
    int origin_x = 0;
    int origin_y = 0;
    Density density;
    bool operator==(const RainPane&) const = default;
};

struct RainPlan {
    std::vector<PlannedRain> rains;
    std::vector<RainPane> panes; // the primary monitor's first, then the others top to bottom, left to right
    bool operator==(const RainPlan&) const = default;
};

// The name of the one rain across every monitor.
inline constexpr const char* SpannedRainName = "span";

// The rains and windows for the monitors listed: a rain on each monitor (PerMonitor), or one over
// them all (Span), each monitor at its own density (dpi / 96) unless the user's scale is given, which
// stands for the densest monitor. Monitors that show the same pixels (mirrored) get one window, and
// empty ones none; with no monitor, no rain and no window.
RainPlan PlanRains(std::span<const MonitorInfo> monitors, Spread spread, std::optional<double> user_scale);

} // namespace sorvane
