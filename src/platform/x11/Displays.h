// Where the monitors of an X display are, as RandR reports them, and the desktop's density.
// Dependencies: Xlib, RandR (libXrandr).
#pragma once

#include "common/Density.h"
#include "common/Rect.h"

#include <X11/Xlib.h>

#include <optional>

namespace sorvane {

// The display that DISPLAY names. A busy X server may refuse a connection for a moment (seen on
// Xvfb, as a saver ending with "no X server answers" while its display was up), so a refusal is
// believed only once it has lasted half a second. nullptr when DISPLAY is unset or nothing answers.
Display* OpenX11Display();

// The smallest area that holds every monitor: the whole desktop. Sets monitor_count to the number
// of monitors found (0 where RandR tells none, and the area is then the whole screen).
Rect AllMonitorsArea(Display* display, int& monitor_count);

// The area of the monitor under the pointer (the first monitor when the pointer is on none).
Rect PointerMonitorArea(Display* display);

// The desktop's density, as the display's resource database gives it (Xft.dpi); the standard one
// where it says nothing.
Density DesktopDensity(Display* display);

} // namespace sorvane
