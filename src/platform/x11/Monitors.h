// What the saver decides from the monitors of an X display, apart from Xlib so that it can be tested
// without a server: the desktop's area, and whether the rain's window asks for the window
// manager's full-screen state. The monitors are RandR's, in its order.
#pragma once

#include "common/Rect.h"

#include <span>

namespace sorvane {

struct Desktop {
    Rect area;             // the smallest area that holds every monitor
    int monitor_count = 0; // 0 where RandR tells none; the area is then the whole screen
};

// The desktop of the monitors, or the whole screen where there are none.
Desktop DesktopOf(std::span<const Rect> monitors, const Rect& whole_screen);

// Window managers take full screen to mean one monitor: over several, the borderless window on top
// at the size of them all is what covers them, so the state is asked for only where there is one.
enum class FullScreenRequest { Ask, DoNotAsk };
FullScreenRequest FullScreenRequestFor(const Desktop& desktop);

} // namespace sorvane
