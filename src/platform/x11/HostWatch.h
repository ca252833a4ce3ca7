// The window a host hands the saver (xscreensaver, mate-screensaver, xsecurelock): its end, which
// comes as an X error about it or as its DestroyNotify, and its size and whether it is shown, which
// the rain follows. Dependencies: Xlib.
#pragma once

#include <X11/Xlib.h>

#include <cstdint>

namespace sorvane {

// A host may destroy its window while we still draw into it (xscreensaver does on deactivation),
// and Xlib's default answer to the failing request is to print the error and exit. Errors about
// the host's window are taken as its end instead, and after that nothing that fails matters any
// more; other errors go where they always went. Called before the display is opened. window 0
// watches nothing.
void WatchHostWindow(std::uintptr_t window);

// True once the host's window is gone.
bool HostWindowGone();

// Notes an event that may tell of the host's window being destroyed; returns HostWindowGone().
bool NoteHostWindowEvent(const XEvent& event);

// Asks for the host window's size changes, mapping, visibility and exposures (its own event mask
// stays as it is).
void FollowHostWindow(Display* display, Window window);

} // namespace sorvane
