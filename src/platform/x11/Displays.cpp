// What an X display tells of its monitors (see Displays.h).
#include "platform/x11/Displays.h"

#include "platform/x11/XftDensity.h"

#include <X11/extensions/Xrandr.h>
#include <X11/extensions/dpms.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace sorvane {

namespace {

constexpr int ConnectTries = 6;
constexpr useconds_t ConnectRetryMicroseconds = 100'000;

} // namespace

Rect WholeScreen(Display* display)
{
    return {0, 0, DisplayWidth(display, DefaultScreen(display)),
            DisplayHeight(display, DefaultScreen(display))};
}

std::optional<std::vector<NamedMonitor>> RandrMonitors(Display* display)
{
    int event_base = 0, error_base = 0, major = 0, minor = 0;
    if (!XRRQueryExtension(display, &event_base, &error_base) || !XRRQueryVersion(display, &major, &minor) ||
        (major == 1 && minor < 5) || major < 1)
        return std::nullopt;
    std::vector<NamedMonitor> monitors;
    int count = 0;
    if (XRRMonitorInfo* found = XRRGetMonitors(display, DefaultRootWindow(display), True, &count)) {
        for (int i = 0; i < count; ++i)
            monitors.push_back({found[i].name, {found[i].x, found[i].y, found[i].width, found[i].height}});
        XRRFreeMonitors(found);
    }
    return monitors;
}

int WatchMonitors(Display* display)
{
    int event_base = 0, error_base = 0;
    if (!XRRQueryExtension(display, &event_base, &error_base))
        return -1;
    XRRSelectInput(display, DefaultRootWindow(display),
                   RRScreenChangeNotifyMask | RRCrtcChangeNotifyMask | RROutputChangeNotifyMask);
    return event_base;
}

bool MonitorsMayHaveChanged(XEvent& event, int event_base)
{
    if (event_base < 0 ||
        (event.type != event_base + RRScreenChangeNotify && event.type != event_base + RRNotify))
        return false;
    XRRUpdateConfiguration(&event);
    return true;
}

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

DpmsReport ProbeDpms(Display* display)
{
    DpmsReport report;
    int event_base = 0, error_base = 0;
    report.extension = DPMSQueryExtension(display, &event_base, &error_base);
    report.capable = report.extension && DPMSCapable(display);
    return report;
}

DpmsReport QueryDpms(Display* display, const DpmsReport& probed)
{
    DpmsReport report{probed.extension, probed.capable};
    if (!report.capable)
        return report;
    CARD16 level = DPMSModeOn;
    BOOL enabled = False;
    if (DPMSInfo(display, &level, &enabled)) {
        report.enabled = enabled;
        report.power_level = level;
    }
    return report;
}

Density DesktopDensity(Display* display)
{
    const char* resources = XResourceManagerString(display);
    return resources ? Density(ScaleFromXResources(resources).value_or(1.0)) : Density();
}

} // namespace sorvane
