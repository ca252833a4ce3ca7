#include "platform/x11/Monitors.h"

namespace sorvane {

Desktop DesktopOf(std::span<const Rect> monitors, const Rect& whole_screen)
{
    if (monitors.empty())
        return {whole_screen, 0};
    return {BoundsOf(monitors), static_cast<int>(monitors.size())};
}

Rect MonitorUnderPointer(std::span<const Rect> monitors, std::optional<PointerPlace> pointer,
                         const Rect& whole_screen)
{
    if (monitors.empty())
        return whole_screen;
    if (pointer) {
        if (const std::optional<std::size_t> holding = IndexHolding(monitors, pointer->x, pointer->y))
            return monitors[*holding];
    }
    return monitors.front();
}

FullScreenRequest FullScreenRequestFor(const Desktop& desktop)
{
    return desktop.monitor_count <= 1 ? FullScreenRequest::Ask : FullScreenRequest::DoNotAsk;
}

} // namespace sorvane
