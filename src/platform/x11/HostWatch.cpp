#include "platform/x11/HostWatch.h"

namespace sorvane {

namespace {

struct HostWatch {
    unsigned long window = 0;
    bool gone = false;
    bool installed = false;
    XErrorHandler previous = nullptr;
    int trapping = 0; // traps alive
    bool trapped = false;
};
HostWatch host_watch;

int NoteXError(Display* display, XErrorEvent* error)
{
    if (host_watch.trapping > 0) {
        host_watch.trapped = true;
        return 0;
    }
    const bool about_host = host_watch.window != 0 && error->resourceid == host_watch.window &&
                            (error->error_code == BadWindow || error->error_code == BadDrawable);
    if (about_host || host_watch.gone) {
        host_watch.gone = true;
        return 0;
    }
    return host_watch.previous ? host_watch.previous(display, error) : 0;
}

void InstallErrorHandler()
{
    if (!host_watch.installed) {
        host_watch.previous = XSetErrorHandler(NoteXError);
        host_watch.installed = true;
    }
}

} // namespace

void WatchHostWindow(std::uintptr_t window)
{
    InstallErrorHandler();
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

XErrorTrap::XErrorTrap(Display* display) : display_(display)
{
    InstallErrorHandler();
    XSync(display_, False);
    if (host_watch.trapping++ == 0)
        host_watch.trapped = false;
}

XErrorTrap::~XErrorTrap()
{
    XSync(display_, False);
    --host_watch.trapping;
}

bool XErrorTrap::Caught()
{
    XSync(display_, False);
    return host_watch.trapped;
}

} // namespace sorvane
