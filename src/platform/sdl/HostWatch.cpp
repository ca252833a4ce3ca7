#include "platform/sdl/HostWatch.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>

namespace sorvane {

namespace {

struct HostWatch {
    unsigned long window = 0;
    bool gone = false;
    bool installed = false;
    XErrorHandler previous = nullptr;
};
HostWatch host_watch;

int NoteXError(Display* display, XErrorEvent* error)
{
    const bool about_host = host_watch.window != 0 && error->resourceid == host_watch.window &&
                            (error->error_code == BadWindow || error->error_code == BadDrawable);
    if (about_host || host_watch.gone) {
        host_watch.gone = true;
        return 0;
    }
    return host_watch.previous ? host_watch.previous(display, error) : 0;
}

} // namespace

void WatchHostWindow(std::uintptr_t window)
{
    if (!host_watch.installed) {
        host_watch.previous = XSetErrorHandler(NoteXError);
        host_watch.installed = true;
    }
    host_watch.window = window;
    host_watch.gone = false;
}

bool HostWindowGone() { return host_watch.gone; }

bool NoteHostWindowEvent(const SDL_Event& event)
{
    if (event.type == SDL_SYSWMEVENT && event.syswm.msg->subsystem == SDL_SYSWM_X11) {
        const XEvent& x_event = event.syswm.msg->msg.x11.event;
        if (host_watch.window != 0 && x_event.type == DestroyNotify &&
            x_event.xdestroywindow.window == host_watch.window)
            host_watch.gone = true;
    }
    return host_watch.gone;
}

void FollowHostWindowSize(SDL_Window* window)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return;
    XWindowAttributes attributes;
    if (XGetWindowAttributes(info.info.x11.display, info.info.x11.window, &attributes))
        XSelectInput(info.info.x11.display, info.info.x11.window,
                     attributes.your_event_mask | StructureNotifyMask | ExposureMask);
}

std::uintptr_t FindRootWindow()
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return 0;
    std::uintptr_t root = DefaultRootWindow(display);
    XCloseDisplay(display);
    return root;
}

} // namespace sorvane
