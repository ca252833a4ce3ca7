// What the saver decides from the monitors of an X display (see Monitors.h).
#include "platform/x11/Monitors.h"

namespace sorvane {

Desktop DesktopOf(std::span<const Rect> monitors, const Rect& whole_screen)
{
    if (monitors.empty())
        return {whole_screen, 0};
    return {BoundsOf(monitors), static_cast<int>(monitors.size())};
}

FullScreenRequest FullScreenRequestFor(const Desktop& desktop)
{
    return desktop.monitor_count <= 1 ? FullScreenRequest::Ask : FullScreenRequest::DoNotAsk;
}

} // namespace sorvane
