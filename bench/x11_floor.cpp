// A client that, at the rain's pace (a 20 ms pause after each frame), shows small cells on X11
// through a shared image and does nothing else: the floor under what the saver can cost there.
// Usage: x11_floor MODE [CELLS] [SCALE]
//   sleep    the pause only, no connection
//   sync     the pause and a round trip (XSync) a frame
//   puts     CELLS 6 x 10 cells a frame (default 100, about what the rain changes at 1080p), each
//            sent by XShmPutImage, then XSync; nothing painted
//   painted  as puts, each cell's rows painted first
//   clip     as painted, the cells shown by one XCopyArea from a shared pixmap clipped to them
// SCALE (default 1) makes each cell SCALE times as wide and as tall, as the rain's are on a
// desktop at that scale.
// Pixels are taken as 32 bits, as on Xvfb's default screen. `x11_floor --modes` prints the modes.
// Built and run by bench/x11_cost.sh when X11_FLOORS is set.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <iterator>
#include <string_view>
#include <vector>

namespace {

constexpr std::string_view Modes[] = {"sleep", "sync", "puts", "painted", "clip"};

void PrintModes(std::FILE* to)
{
    for (const std::string_view mode : Modes)
        std::fprintf(to, "%.*s%s", static_cast<int>(mode.size()), mode.data(),
                     mode == Modes[std::size(Modes) - 1] ? "\n" : " ");
}

} // namespace

int main(int argc, char** argv)
{
    const std::string_view mode = argc > 1 ? argv[1] : "sleep";
    if (mode == "--modes") {
        PrintModes(stdout);
        return 0;
    }
    if (std::find(std::begin(Modes), std::end(Modes), mode) == std::end(Modes)) {
        std::fprintf(stderr, "x11_floor: no mode %.*s; the modes: ", static_cast<int>(mode.size()),
                     mode.data());
        PrintModes(stderr);
        return 2;
    }
    const int count = argc > 2 ? std::atoi(argv[2]) : 100;
    const int scale = argc > 3 ? std::atoi(argv[3]) : 1;
    if (count <= 0 || scale <= 0)
        return 2;
    const int cell_width = 6 * scale, cell_height = 10 * scale;
    const bool put = mode == "puts" || mode == "painted";
    const bool paint = mode == "painted" || mode == "clip";
    const bool clip = mode == "clip";
    Display* display = mode == "sleep" ? nullptr : XOpenDisplay(nullptr);
    if (mode != "sleep" && display == nullptr)
        return 1;
    XShmSegmentInfo segment{};
    XImage* image = nullptr;
    Window window = 0;
    GC gc = nullptr;
    Pixmap pixmap = 0;
    int width = 0, height = 0;
    if (display != nullptr) {
        const int screen = DefaultScreen(display);
        width = DisplayWidth(display, screen);
        height = DisplayHeight(display, screen);
        window = XCreateSimpleWindow(display, RootWindow(display, screen), 0, 0, width, height, 0, 0, 0);
        XMapWindow(display, window);
        image = XShmCreateImage(display, DefaultVisual(display, screen), DefaultDepth(display, screen),
                                ZPixmap, nullptr, &segment, width, height);
        if (image == nullptr || width <= cell_width || height <= cell_height)
            return 1;
        segment.shmid =
            shmget(IPC_PRIVATE, static_cast<size_t>(image->bytes_per_line) * height, IPC_CREAT | 0600);
        segment.shmaddr = image->data = static_cast<char*>(shmat(segment.shmid, nullptr, 0));
        if (segment.shmaddr == reinterpret_cast<char*>(-1))
            return 1;
        // A shared pixmap is drawn into by the server too.
        segment.readOnly = clip ? False : True;
        XShmAttach(display, &segment);
        if (clip)
            pixmap = XShmCreatePixmap(display, window, image->data, &segment, width, height,
                                      DefaultDepth(display, screen));
        XSync(display, False);
        shmctl(segment.shmid, IPC_RMID, nullptr);
        gc = XCreateGC(display, window, 0, nullptr);
    }
    std::vector<XRectangle> cells(static_cast<size_t>(count));
    unsigned seed = 1;
    for (unsigned frame = 0;; ++frame) {
        if (put || paint)
            for (XRectangle& cell : cells) {
                const int x = rand_r(&seed) % (width - cell_width),
                          y = rand_r(&seed) % (height - cell_height);
                cell = XRectangle{static_cast<short>(x), static_cast<short>(y),
                                  static_cast<unsigned short>(cell_width),
                                  static_cast<unsigned short>(cell_height)};
                for (int row = 0; paint && row < cell_height; ++row)
                    std::memset(image->data + static_cast<size_t>(y + row) * image->bytes_per_line + x * 4,
                                frame % 2 ? 0x40 : 0, static_cast<size_t>(cell_width) * 4);
                if (put)
                    XShmPutImage(display, window, gc, image, x, y, x, y, cell_width, cell_height, False);
            }
        if (clip) {
            XSetClipRectangles(display, gc, 0, 0, cells.data(), count, Unsorted);
            XCopyArea(display, pixmap, window, gc, 0, 0, width, height, 0, 0);
        }
        if (display != nullptr)
            XSync(display, False);
        const timespec pause{0, 20'000'000};
        nanosleep(&pause, nullptr);
    }
}
