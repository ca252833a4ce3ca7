#include "platform/x11/Displays.h"

#include "platform/x11/Density.h"

#include <X11/extensions/Xrandr.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace sorvane {

namespace {

constexpr int ConnectTries = 6;
constexpr useconds_t ConnectRetryMicroseconds = 100'000;

std::vector<Rect> Monitors(Display* display)
{
    std::vector<Rect> monitors;
    int event_base = 0, error_base = 0;
    if (!XRRQueryExtension(display, &event_base, &error_base))
        return monitors;
    int count = 0;
    if (XRRMonitorInfo* found = XRRGetMonitors(display, DefaultRootWindow(display), True, &count)) {
        for (int i = 0; i < count; ++i)
            if (found[i].width > 0 && found[i].height > 0)
                monitors.push_back({found[i].x, found[i].y, found[i].width, found[i].height});
        XRRFreeMonitors(found);
    }
    return monitors;
}

Rect WholeScreen(Display* display)
{
    return {0, 0, DisplayWidth(display, DefaultScreen(display)),
            DisplayHeight(display, DefaultScreen(display))};
}

} // namespace

Display* OpenX11Display()
{
    const char* name = std::getenv("DISPLAY");
    if (!name || !*name)
        return nullptr;
    for (int attempt = 1;; ++attempt) {
        if (Display* display = XOpenDisplay(nullptr))
            return display;
        if (attempt == ConnectTries)
            return nullptr;
        usleep(ConnectRetryMicroseconds);
    }
}

Rect AllMonitorsArea(Display* display, int& monitor_count)
{
    const std::vector<Rect> monitors = Monitors(display);
    monitor_count = static_cast<int>(monitors.size());
    return monitors.empty() ? WholeScreen(display) : BoundsOf(monitors);
}

Rect PointerMonitorArea(Display* display)
{
    const std::vector<Rect> monitors = Monitors(display);
    if (monitors.empty())
        return WholeScreen(display);
    Window root = 0, child = 0;
    int x = 0, y = 0, window_x = 0, window_y = 0;
    unsigned int buttons = 0;
    if (XQueryPointer(display, DefaultRootWindow(display), &root, &child, &x, &y, &window_x, &window_y,
                      &buttons)) {
        if (const std::optional<std::size_t> holding = IndexHolding(monitors, x, y))
            return monitors[*holding];
    }
    return monitors.front();
}

Density DesktopDensity(Display* display)
{
    const char* resources = XResourceManagerString(display);
    return resources ? Density(ScaleFromXResources(resources).value_or(1.0)) : Density();
}

} // namespace sorvane
