// The full-screen saver's windows over the monitors: plain rules, no system header.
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

PanePlan PlanPanes(std::span<const MonitorInfo> monitors, const Rect& fallback)
{
    std::vector<MonitorInfo> shown;
    for (const MonitorInfo& monitor : monitors) {
        if (monitor.bounds.Empty())
            continue;
        auto same = std::find_if(shown.begin(), shown.end(),
                                 [&](const MonitorInfo& other) { return other.bounds == monitor.bounds; });
        if (same == shown.end())
            shown.push_back(monitor);
        else
            same->primary = same->primary || monitor.primary;
    }
    PanePlan plan;
    if (shown.empty()) {
        plan.virtual_screen = fallback;
        plan.panes.push_back(PanePlace{fallback, 0, 0});
        return plan;
    }
    std::stable_sort(shown.begin(), shown.end(), [](const MonitorInfo& a, const MonitorInfo& b) {
        if (a.primary != b.primary)
            return a.primary;
        return a.bounds.y != b.bounds.y ? a.bounds.y < b.bounds.y : a.bounds.x < b.bounds.x;
    });
    plan.virtual_screen = VirtualScreenOf(shown);
    for (const MonitorInfo& monitor : shown)
        plan.panes.push_back(PanePlace{monitor.bounds, monitor.bounds.x - plan.virtual_screen.x,
                                       monitor.bounds.y - plan.virtual_screen.y});
    return plan;
}

} // namespace sorvane
