// The window a host hands the saver (xscreensaver, mate-screensaver, xsecurelock): its end, which
// comes as an X error about it or as its DestroyNotify, and its size, which the rain follows.
// Dependencies: Xlib, SDL2 (its X11 video).
#pragma once

#include <cstdint>

struct SDL_Window;
union SDL_Event;

namespace sorvane {

// A host may destroy its window while we still draw into it (xscreensaver does on deactivation),
// and Xlib's default answer to the failing request is to print the error and exit. Errors about
// the host's window are taken as its end instead, and after that nothing that fails matters any
// more. Xlib has one error handler for the process, and SDL passes errors on to the one it found
// at its start, so this is called before SDL starts. window 0 watches nothing.
void WatchHostWindow(std::uintptr_t window);

// True once the host's window is gone.
bool HostWindowGone();

// Notes a raw window-system event that may tell of the host's window being destroyed; returns
// HostWindowGone().
bool NoteHostWindowEvent(const SDL_Event& event);

// SDL does not ask X to report size changes of a window it did not create; asking on its own
// connection makes them arrive as ordinary window events, so the rain follows the host's size.
void FollowHostWindowSize(SDL_Window* window);

// The root window of the display DISPLAY names, for "-root" with no host window named; 0 when
// there is no display. It takes a connection of its own, as SDL shows none of its own before it
// has a window; hosts name their window, so this is rare.
std::uintptr_t FindRootWindow();

} // namespace sorvane
