// A plain X window for the hosting tests: opens a black window at X Y of W x H pixels, prints its
// id in hex and stays until it is killed, as a screen-saver host would hand its window over.
#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    if (argc != 5) {
        std::fprintf(stderr, "usage: host_window X Y W H\n");
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "host_window: no display\n");
        return 1;
    }
    int screen = DefaultScreen(display);
    Window window =
        XCreateSimpleWindow(display, RootWindow(display, screen), std::atoi(argv[1]), std::atoi(argv[2]),
                            unsigned(std::atoi(argv[3])), unsigned(std::atoi(argv[4])), 0,
                            BlackPixel(display, screen), BlackPixel(display, screen));
    XStoreName(display, window, "sorvane-host");
    XMapWindow(display, window);
    XSync(display, False);
    std::printf("0x%lx\n", static_cast<unsigned long>(window));
    std::fflush(stdout);
    for (;;) {
        XEvent event;
        XNextEvent(display, &event);
    }
}
