// The full-screen saver's rains and windows over the monitors: plain rules, no system header.
#include "platform/win32/Monitors.h"

#include <algorithm>

namespace sorvane {

Rect VirtualScreenOf(std::span<const MonitorInfo> monitors)
{
    Rect bounds;
    for (const MonitorInfo& monitor : monitors)
        bounds = Union(bounds, monitor.bounds);
    return bounds;
}

RainPlan PlanRains(std::span<const MonitorInfo> monitors, Spread spread, std::optional<double> user_scale)
{
    std::vector<MonitorInfo> shown;
    for (const MonitorInfo& monitor : monitors) {
        if (monitor.bounds.Empty())
            continue;
        auto same = std::find_if(shown.begin(), shown.end(),
                                 [&](const MonitorInfo& other) { return other.bounds == monitor.bounds; });
        if (same == shown.end()) {
            shown.push_back(monitor);
            // A monitor the system gives no name is named by its place.
            if (shown.back().name.empty())
                shown.back().name =
                    "at " + std::to_string(monitor.bounds.x) + "," + std::to_string(monitor.bounds.y);
        } else if (monitor.primary && !same->primary) {
            // Mirrored: the window takes the primary's name and density.
            *same = monitor;
        }
    }
    RainPlan plan;
    if (shown.empty())
        return plan;
    std::stable_sort(shown.begin(), shown.end(), [](const MonitorInfo& a, const MonitorInfo& b) {
        if (a.primary != b.primary)
            return a.primary;
        return a.bounds.y != b.bounds.y ? a.bounds.y < b.bounds.y : a.bounds.x < b.bounds.x;
    });

    std::vector<Monitor> laid;
    for (const MonitorInfo& monitor : shown)
        laid.push_back(Monitor{monitor.bounds, Density::OfDpi(monitor.dpi).Scale()});
    const ScreenLayout layout = LayOutScreens(laid, DesktopUnits::Pixels, spread, user_scale);

    for (std::size_t i = 0; i < layout.rains.size(); ++i)
        plan.rains.push_back(
            PlannedRain{spread == Spread::Span ? SpannedRainName : shown[i].name, layout.rains[i]});
    for (std::size_t i = 0; i < shown.size(); ++i) {
        const MonitorPanel& panel = layout.panels[i];
        plan.panes.push_back(RainPane{shown[i].name, shown[i].bounds, panel.rain,
                                      panel.density.Physical(panel.x), panel.density.Physical(panel.y),
                                      panel.density});
    }
    return plan;
}

} // namespace sorvane
