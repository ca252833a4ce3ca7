// What a window of ours tells the window manager, in the properties that ICCCM and EWMH define:
// its title and class ("sorvane"), where it goes and at what size, whether it has a frame, stays on
// top, is listed in task bars or fills the screen. Set before the window is mapped, so that it is
// shown that way from the start. Dependencies: Xlib.
#pragma once

#include "platform/x11/Displays.h"

#include <X11/Xlib.h>

#include <string>

namespace sorvane {

struct WindowLook {
    std::string title;
    Rect area;                // where the window goes; the window manager is asked to keep it there
    bool borderless = false;  // no frame or title bar
    bool above = false;       // on top of other windows
    bool in_taskbar = true;   // listed in task bars and pagers
    bool full_screen = false; // the window manager's full-screen state (one monitor)
    bool dialog = false;      // a dialog of fixed size rather than an ordinary window
};

void SetWindowProperties(Display* display, Window window, const WindowLook& look);

} // namespace sorvane
