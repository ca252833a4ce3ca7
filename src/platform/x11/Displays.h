// Where the monitors of an X display are, as RandR reports them, and the desktop's density.
// Dependencies: Xlib, RandR (libXrandr).
#pragma once

#include <X11/Xlib.h>

#include <optional>

namespace sorvane {

struct ScreenArea {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// The display that DISPLAY names. A busy X server may refuse a connection for a moment (seen on
// Xvfb, as a saver ending with "no X server answers" while its display was up), so a refusal is
// believed only once it has lasted half a second. nullptr when DISPLAY is unset or nothing answers.
Display* OpenX11Display();

// The smallest area that holds every monitor: the whole desktop. Sets monitor_count to the number
// of monitors found (0 where RandR tells none, and the area is then the whole screen).
ScreenArea AllMonitorsArea(Display* display, int& monitor_count);

// The area of the monitor under the pointer (the first monitor when the pointer is on none).
ScreenArea PointerMonitorArea(Display* display);

// The desktop's density, as the display's resource database gives it (Xft.dpi); 1 where it says
// nothing.
double DesktopScale(Display* display);

} // namespace sorvane
