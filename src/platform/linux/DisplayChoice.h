// Which display the Linux saver draws on, in what order they are tried: plain rules over what the
// environment says, kept apart from the connections so that they can be tested.
#pragma once

#include <string_view>
#include <vector>

namespace sorvane {

enum class DisplayKind { X11, Wayland };

enum class Hosting {
    OwnWindow,  // the saver opens its own window (or surfaces)
    HostWindow, // a host's window (xscreensaver, xsecurelock, -window-id) or -root: always X11
};

// The displays to try, first to last. A host's window is an X11 window, so hosted there is no
// second choice. In a Wayland session (WAYLAND_DISPLAY names the compositor) the compositor comes
// first, even where Xwayland answers at DISPLAY too: through Xwayland the saver would cover one
// output, drawn at the standard density and enlarged. Elsewhere the X server comes first, and a
// compositor at the default socket is the fallback.
std::vector<DisplayKind> DisplaysToTry(Hosting hosting, std::string_view wayland_display);

} // namespace sorvane
