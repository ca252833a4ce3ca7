// The end, size and showing of a host's window.
#include "platform/x11/HostWatch.h"

#include "platform/x11/XErrorTrap.h"

namespace sorvane {

namespace {

struct HostWatch {
    unsigned long window = 0;
    bool gone = false;
};
HostWatch host_watch;

bool ClaimHostError(const XErrorEvent& error)
{
    const bool about_host = host_watch.window != 0 && error.resourceid == host_watch.window &&
                            (error.error_code == BadWindow || error.error_code == BadDrawable);
    if (about_host)
        host_watch.gone = true;
    return host_watch.gone;
}

} // namespace

void WatchHostWindow(std::uintptr_t window)
{
    ClaimXErrors(ClaimHostError);
    host_watch.window = window;
    host_watch.gone = false;
}

bool HostWindowGone() { return host_watch.gone; }

bool NoteHostWindowEvent(const XEvent& event)
{
    if (host_watch.window != 0 && event.type == DestroyNotify &&
        event.xdestroywindow.window == host_watch.window)
        host_watch.gone = true;
    return host_watch.gone;
}

void FollowHostWindow(Display* display, Window window)
{
    XWindowAttributes attributes;
    if (XGetWindowAttributes(display, window, &attributes))
        XSelectInput(display, window,
                     attributes.your_event_mask | StructureNotifyMask | ExposureMask | VisibilityChangeMask);
}

} // namespace sorvane
