// The properties a window of ours tells the window manager (see WindowProperties.h).
#include "platform/x11/WindowProperties.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <unistd.h>

#include <vector>

namespace sorvane {

namespace {

Atom Intern(Display* display, const char* name) { return XInternAtom(display, name, False); }

// The Motif hints that every window manager reads for "no frame": decorations only, none of them.
struct MotifHints {
    unsigned long flags = 2; // decorations are given
    unsigned long functions = 0;
    unsigned long decorations = 0;
    long input_mode = 0;
    unsigned long status = 0;
};

} // namespace

void SetWindowTitle(Display* display, Window window, const std::string& title)
{
    XStoreName(display, window, title.c_str());
    XChangeProperty(display, window, Intern(display, "_NET_WM_NAME"), Intern(display, "UTF8_STRING"), 8,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(title.data()),
                    static_cast<int>(title.size()));
}

void AskFullScreen(Display* display, Window window, WindowSize size)
{
    // The EWMH request to the root window: remove (0) or add (1) the state, from an application (1).
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = Intern(display, "_NET_WM_STATE");
    event.xclient.format = 32;
    event.xclient.data.l[0] = size == WindowSize::FullScreen ? 1 : 0;
    event.xclient.data.l[1] = static_cast<long>(Intern(display, "_NET_WM_STATE_FULLSCREEN"));
    event.xclient.data.l[3] = 1;
    XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask,
               &event);
}

void SetWindowProperties(Display* display, Window window, const WindowLook& look)
{
    SetWindowTitle(display, window, look.title);
    char name[] = "sorvane";
    XClassHint class_hint{name, name};
    XSetClassHint(display, window, &class_hint);
    const long pid = getpid();
    XChangeProperty(display, window, Intern(display, "_NET_WM_PID"), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&pid), 1);

    XSizeHints* size = XAllocSizeHints();
    size->flags = USPosition | PPosition | USSize | PSize;
    size->x = look.area.x;
    size->y = look.area.y;
    size->width = look.area.width;
    size->height = look.area.height;
    XSetWMNormalHints(display, window, size);
    XFree(size);
    XWMHints* hints = XAllocWMHints();
    hints->flags = InputHint | StateHint;
    hints->input = True;
    hints->initial_state = NormalState;
    XSetWMHints(display, window, hints);
    XFree(hints);

    if (look.frame == WindowFrame::Borderless) {
        const MotifHints motif;
        const Atom motif_atom = Intern(display, "_MOTIF_WM_HINTS");
        XChangeProperty(display, window, motif_atom, motif_atom, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&motif), 5);
    }
    const Atom type = Intern(display, "_NET_WM_WINDOW_TYPE_NORMAL");
    XChangeProperty(display, window, Intern(display, "_NET_WM_WINDOW_TYPE"), XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&type), 1);
    std::vector<Atom> states;
    if (look.layer == WindowLayer::OnTop)
        states.push_back(Intern(display, "_NET_WM_STATE_ABOVE"));
    if (look.taskbar == TaskbarEntry::Skipped) {
        states.push_back(Intern(display, "_NET_WM_STATE_SKIP_TASKBAR"));
        states.push_back(Intern(display, "_NET_WM_STATE_SKIP_PAGER"));
    }
    if (look.size == WindowSize::FullScreen)
        states.push_back(Intern(display, "_NET_WM_STATE_FULLSCREEN"));
    XChangeProperty(display, window, Intern(display, "_NET_WM_STATE"), XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(states.data()), static_cast<int>(states.size()));
}

} // namespace sorvane
