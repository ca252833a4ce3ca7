// What the X11 window decides from the monitors RandR lists: which it covers, the desktop it covers,
// the part of its window over each monitor, and whether the window manager is asked for full screen.
#include "platform/x11/Monitors.h"

#include "RectPrinting.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace sorvane {

void PrintTo(const NamedMonitor& monitor, std::ostream* out)
{
    *out << "monitor " << monitor.name << " at ";
    PrintTo(monitor.area, out);
}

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

TEST(Monitors, TheMonitorsCoveredAreRandRsEachAreaOnceOrTheWholeScreenWhereRandRTellsNothing)
{
    const NamedMonitor left{11, {0, 0, 1920, 1080}}, right{12, {1920, 0, 1280, 720}};
    struct Case {
        const char* what;
        std::optional<std::vector<NamedMonitor>> randr;
        std::vector<NamedMonitor> covered;
    };
    const Case cases[] = {
        {"no RandR 1.5: the whole screen is one", std::nullopt, {{0, WholeScreen}}},
        {"RandR lists none: every monitor off or unplugged", std::vector<NamedMonitor>{}, {}},
        {"two", std::vector{left, right}, {left, right}},
        {"mirrored: the same area under two names, one rain",
         std::vector{left, NamedMonitor{13, left.area}, right},
         {left, right}},
        {"one of no size is passed over", std::vector{NamedMonitor{14, {0, 0, 0, 1080}}, right}, {right}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MonitorsToCover(c.randr, WholeScreen), c.covered) << c.what;
}

TEST(Monitors, EachMonitorHasThePartOfTheWindowOverItInTheWindowsCoordinates)
{
    const std::vector<NamedMonitor> monitors = {
        {1, {0, 0, 1920, 1080}}, {2, {1920, 0, 1280, 720}}, {3, {-1280, 200, 1280, 1024}}};
    struct Case {
        const char* what;
        Rect window;
        std::vector<NamedMonitor> parts;
    };
    const Case cases[] = {
        {"over all three",
         {-1280, 0, 4480, 1224},
         {{1, {1280, 0, 1920, 1080}}, {2, {3200, 0, 1280, 720}}, {3, {0, 200, 1280, 1024}}}},
        {"put on the first monitor alone by a window manager", {0, 0, 1920, 1080}, {{1, {0, 0, 1920, 1080}}}},
        {"moved down and right: the monitors cut",
         {100, 50, 1920, 1080},
         {{1, {0, 0, 1820, 1030}}, {2, {1820, 0, 100, 670}}}},
        {"off every monitor", {5000, 0, 100, 100}, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PartsOver(monitors, c.window), c.parts) << c.what;
}

} // namespace
} // namespace sorvane
