// What the X11 window decides from the monitors RandR lists: the desktop it covers, the monitor a
// message box goes on, and whether the window manager is asked for full screen.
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

TEST(Monitors, TheBoxGoesOnTheMonitorUnderThePointer)
{
    const std::vector<Rect> two = {{0, 0, 1920, 1080}, {1920, 0, 1280, 720}};
    const std::vector<Rect> overlapping = {{0, 0, 1920, 1080}, {960, 0, 1920, 1080}};
    struct Case {
        const char* what;
        const std::vector<Rect>* monitors;
        std::optional<PointerPlace> pointer;
        Rect monitor;
    };
    const std::vector<Rect> none;
    const Case cases[] = {
        {"on the first", &two, PointerPlace{100, 100}, two[0]},
        {"on the second", &two, PointerPlace{2500, 100}, two[1]},
        {"on the second's first column", &two, PointerPlace{1920, 0}, two[1]},
        {"on the second's last pixel", &two, PointerPlace{3199, 719}, two[1]},
        {"on the first's last column", &two, PointerPlace{1919, 1079}, two[0]},
        {"in the gap below the smaller one", &two, PointerPlace{2500, 900}, two[0]},
        {"where the pointer cannot be had", &two, std::nullopt, two[0]},
        {"where two overlap, the first listed", &overlapping, PointerPlace{1000, 10}, overlapping[0]},
        {"past the overlap, the second", &overlapping, PointerPlace{2000, 10}, overlapping[1]},
        {"RandR tells none", &none, PointerPlace{2500, 100}, WholeScreen},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MonitorUnderPointer(*c.monitors, c.pointer, WholeScreen), c.monitor) << c.what;
}

} // namespace
} // namespace sorvane
