// What the X11 window decides from the monitors RandR lists: the desktop it covers, and whether the
// window manager is asked for full screen.
#include "platform/x11/Monitors.h"

#include "RectPrinting.h"

#include <gtest/gtest.h>

#include <vector>

namespace sorvane {
namespace {

const Rect WholeScreen{0, 0, 3200, 1080};

TEST(Monitors, TheDesktopHoldsEveryMonitorOrIsTheWholeScreen)
{
    struct Case {
        const char* what;
        std::vector<Rect> monitors;
        Rect area;
        int count;
        FullScreenRequest full_screen;
    };
    const Case cases[] = {
        {"RandR tells none", {}, WholeScreen, 0, FullScreenRequest::Ask},
        {"one", {{0, 0, 1920, 1080}}, {0, 0, 1920, 1080}, 1, FullScreenRequest::Ask},
        {"side by side, of different heights",
         {{0, 0, 1920, 1080}, {1920, 0, 1280, 720}},
         {0, 0, 3200, 1080},
         2,
         FullScreenRequest::DoNotAsk},
        {"one above the other, the second left of the first",
         {{1280, 0, 1920, 1080}, {0, 1080, 1280, 1024}},
         {0, 0, 3200, 2104},
         2,
         FullScreenRequest::DoNotAsk},
        {"mirrored",
         {{0, 0, 1920, 1080}, {0, 0, 1920, 1080}},
         {0, 0, 1920, 1080},
         2,
         FullScreenRequest::DoNotAsk},
    };
    for (const Case& c : cases) {
        const Desktop desktop = DesktopOf(c.monitors, WholeScreen);
        EXPECT_EQ(desktop.area, c.area) << c.what;
        EXPECT_EQ(desktop.monitor_count, c.count) << c.what;
        EXPECT_EQ(FullScreenRequestFor(desktop), c.full_screen) << c.what;
    }
}

} // namespace
} // namespace sorvane
