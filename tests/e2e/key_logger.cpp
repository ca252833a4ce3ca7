// A small X client for the input tests, in one of three ways:
//   key_logger log          a window named "key-logger" that takes the focus and writes the name of
//                           every key pressed in it, a line each ("ready" once it has the focus)
//   key_logger hold MS      holds the keyboard and the pointer for MS milliseconds, as a program with
//                           a menu open does, then lets go ("holding", then "released")
//   key_logger try          tries to take the keyboard and the pointer once and says what the server
//                           answered ("keyboard taken" or "keyboard held by another", the same for
//                           the pointer), then lets go
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace {

Window OpenWindow(Display* display, const char* name)
{
    const int screen = DefaultScreen(display);
    Window window = XCreateSimpleWindow(display, RootWindow(display, screen), 100, 100, 400, 200, 0,
                                        WhitePixel(display, screen), WhitePixel(display, screen));
    XStoreName(display, window, name);
    XSelectInput(display, window, KeyPressMask | StructureNotifyMask | FocusChangeMask);
    XMapRaised(display, window);
    XEvent event;
    do
        XNextEvent(display, &event);
    while (event.type != MapNotify);
    return window;
}

const char* Answer(int status) { return status == GrabSuccess ? "taken" : "held by another"; }

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2 || (std::strcmp(argv[1], "hold") == 0 && argc < 3)) {
        std::fprintf(stderr, "usage: key_logger log | hold MS | try\n");
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "key_logger: no display\n");
        return 1;
    }
    setvbuf(stdout, nullptr, _IOLBF, 0);
    const Window root = DefaultRootWindow(display);
    if (std::strcmp(argv[1], "try") == 0) {
        std::printf("keyboard %s\n", Answer(XGrabKeyboard(display, root, False, GrabModeAsync, GrabModeAsync,
                                                          CurrentTime)));
        std::printf("pointer %s\n", Answer(XGrabPointer(display, root, False, ButtonPressMask, GrabModeAsync,
                                                        GrabModeAsync, None, None, CurrentTime)));
        XUngrabKeyboard(display, CurrentTime);
        XUngrabPointer(display, CurrentTime);
        XCloseDisplay(display);
        return 0;
    }
    if (std::strcmp(argv[1], "hold") == 0) {
        const Window window = OpenWindow(display, "key-holder");
        if (XGrabKeyboard(display, window, False, GrabModeAsync, GrabModeAsync, CurrentTime) != GrabSuccess ||
            XGrabPointer(display, window, False, ButtonPressMask, GrabModeAsync, GrabModeAsync, None, None,
                         CurrentTime) != GrabSuccess) {
            std::printf("could not hold them\n");
            return 1;
        }
        XSync(display, False);
        std::printf("holding\n");
        std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(argv[2])));
        XUngrabKeyboard(display, CurrentTime);
        XUngrabPointer(display, CurrentTime);
        XSync(display, False);
        std::printf("released\n");
        for (;;) {
            XEvent event;
            XNextEvent(display, &event);
        }
    }
    const Window window = OpenWindow(display, "key-logger");
    // A window manager gives a new window the focus; without one, it takes it.
    XSetInputFocus(display, window, RevertToParent, CurrentTime);
    XSync(display, False);
    std::printf("ready\n");
    for (;;) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == KeyPress) {
            const char* name = XKeysymToString(XLookupKeysym(&event.xkey, 0));
            std::printf("%s\n", name ? name : "?");
        }
    }
}
