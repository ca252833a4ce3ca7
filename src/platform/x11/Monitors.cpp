// What the saver decides from the monitors of an X display (see Monitors.h).
#include "platform/x11/Monitors.h"

#include <algorithm>

namespace sorvane {

std::vector<NamedMonitor> MonitorsToCover(const std::optional<std::vector<NamedMonitor>>& randr,
                                          const Rect& whole_screen)
{
    if (!randr)
        return {{0, whole_screen}};
    std::vector<NamedMonitor> monitors;
    for (const NamedMonitor& monitor : *randr) {
        const bool known = std::any_of(monitors.begin(), monitors.end(),
                                       [&](const NamedMonitor& kept) { return kept.area == monitor.area; });
        if (!monitor.area.Empty() && !known)
            monitors.push_back(monitor);
    }
    return monitors;
}

Desktop DesktopOf(std::span<const Rect> monitors, const Rect& whole_screen)
{
    if (monitors.empty())
        return {whole_screen, 0};
    return {BoundsOf(monitors), static_cast<int>(monitors.size())};
}

Desktop DesktopOf(std::span<const NamedMonitor> monitors, const Rect& whole_screen)
{
    std::vector<Rect> areas;
    for (const NamedMonitor& monitor : monitors)
        areas.push_back(monitor.area);
    return DesktopOf(std::span<const Rect>(areas), whole_screen);
}

std::vector<NamedMonitor> PartsOver(std::span<const NamedMonitor> monitors, const Rect& window)
{
    std::vector<NamedMonitor> parts;
    for (const NamedMonitor& monitor : monitors) {
        const Rect over = Intersection(monitor.area, window);
        if (!over.Empty())
            parts.push_back({monitor.name, {over.x - window.x, over.y - window.y, over.width, over.height}});
    }
    return parts;
}

FullScreenRequest FullScreenRequestFor(const Desktop& desktop)
{
    return desktop.monitor_count <= 1 ? FullScreenRequest::Ask : FullScreenRequest::DoNotAsk;
}

} // namespace sorvane
