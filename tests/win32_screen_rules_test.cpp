// The Windows screen's rules that need no Windows: where the full-screen windows go over the
// monitors the system lists, and which states of the console's display stop the drawing.
#include "platform/win32/DisplayPower.h"
#include "platform/win32/Monitors.h"

#include "RectPrinting.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace sorvane {

inline void PrintTo(const PanePlace& pane, std::ostream* out)
{
    PrintTo(pane.window, out);
    *out << " from " << pane.origin_x << "," << pane.origin_y;
}

namespace {

MonitorInfo Monitor(Rect bounds, bool primary = false, double dpi = 96.0)
{
    return MonitorInfo{bounds, Rect{bounds.x, bounds.y, bounds.width, bounds.height - 40}, dpi, primary};
}

TEST(MonitorPlan, AWindowOverEachMonitorFromTheVirtualScreensCorner)
{
    const Rect fallback{0, 0, 1024, 768};
    struct Case {
        const char* what;
        std::vector<MonitorInfo> monitors;
        Rect virtual_screen;
        std::vector<PanePlace> panes;
    };
    const Case cases[] = {
        {"one monitor",
         {Monitor({0, 0, 1920, 1080}, true)},
         {0, 0, 1920, 1080},
         {{{0, 0, 1920, 1080}, 0, 0}}},
        {"side by side",
         {Monitor({0, 0, 1920, 1080}, true), Monitor({1920, 0, 1920, 1080})},
         {0, 0, 3840, 1080},
         {{{0, 0, 1920, 1080}, 0, 0}, {{1920, 0, 1920, 1080}, 1920, 0}}},
        {"left of the primary: negative places, the primary still first",
         {Monitor({-1280, 0, 1280, 1024}), Monitor({0, 0, 1920, 1080}, true)},
         {-1280, 0, 3200, 1080},
         {{{0, 0, 1920, 1080}, 1280, 0}, {{-1280, 0, 1280, 1024}, 0, 0}}},
        {"above the primary, and a 4K monitor at 200 % beside it",
         {Monitor({0, 0, 1920, 1080}, true), Monitor({0, -1080, 1920, 1080}),
          Monitor({1920, 0, 3840, 2160}, false, 192)},
         {0, -1080, 5760, 3240},
         {{{0, 0, 1920, 1080}, 0, 1080},
          {{0, -1080, 1920, 1080}, 0, 0},
          {{1920, 0, 3840, 2160}, 1920, 1080}}},
        {"a gap and a portrait monitor",
         {Monitor({0, 0, 1920, 1080}, true), Monitor({2000, -200, 1080, 1920})},
         {0, -200, 3080, 1920},
         {{{0, 0, 1920, 1080}, 0, 200}, {{2000, -200, 1080, 1920}, 2000, 0}}},
        {"the others top to bottom, left to right",
         {Monitor({1920, 0, 800, 600}), Monitor({0, 0, 1920, 1080}, true), Monitor({-800, 0, 800, 600}),
          Monitor({-800, -600, 800, 600})},
         {-800, -600, 3520, 1680},
         {{{0, 0, 1920, 1080}, 800, 600},
          {{-800, -600, 800, 600}, 0, 0},
          {{-800, 0, 800, 600}, 0, 600},
          {{1920, 0, 800, 600}, 2720, 600}}},
        {"mirrored monitors: one window",
         {Monitor({0, 0, 1920, 1080}), Monitor({0, 0, 1920, 1080}, true)},
         {0, 0, 1920, 1080},
         {{{0, 0, 1920, 1080}, 0, 0}}},
        {"no monitor listed: the system's virtual screen", {}, fallback, {{fallback, 0, 0}}},
        {"only an empty one", {Monitor({0, 0, 0, 0}, true)}, fallback, {{fallback, 0, 0}}},
    };
    for (const Case& item : cases) {
        const PanePlan plan = PlanPanes(item.monitors, fallback);
        EXPECT_EQ(plan.virtual_screen, item.virtual_screen) << item.what;
        EXPECT_EQ(plan.panes, item.panes) << item.what;
    }
}

TEST(MonitorPlan, TheVirtualScreenHoldsEveryMonitor)
{
    const std::vector<MonitorInfo> monitors{Monitor({-1920, 300, 1920, 1080}),
                                            Monitor({0, 0, 2560, 1440}, true)};
    EXPECT_EQ(VirtualScreenOf(monitors), (Rect{-1920, 0, 4480, 1440}));
    EXPECT_EQ(VirtualScreenOf({}), Rect{});
}

TEST(DisplayPower, OnlyADisplayOffStopsTheDrawing)
{
    const std::pair<std::uint32_t, Drawing> cases[] = {
        {0, Drawing::Wait}, // PowerMonitorOff
        {1, Drawing::Draw}, // PowerMonitorOn
        {2, Drawing::Draw}, // PowerMonitorDim: still seen
        {3, Drawing::Draw}, // a state of a later system: not taken for darkness
        {0xFFFFFFFFu, Drawing::Draw},
    };
    for (const auto& [state, drawing] : cases)
        EXPECT_EQ(DrawingFor(static_cast<DisplayPower>(state)), drawing) << state;
}

TEST(DisplayPower, TheStateIsReadOnlyFromTheDisplaysOwnNotice)
{
    const auto bytes = [](std::uint32_t value) {
        std::vector<unsigned char> data(sizeof value);
        std::memcpy(data.data(), &value, sizeof value);
        return data;
    };
    const std::vector<unsigned char> off = bytes(0), dim = bytes(2);
    EXPECT_EQ(DisplayPowerOf(true, 4, off.data()), DisplayPower::Off);
    EXPECT_EQ(DisplayPowerOf(true, 4, dim.data()), DisplayPower::Dimmed);
    EXPECT_EQ(DisplayPowerOf(false, 4, off.data()), std::nullopt) << "another setting's notice";
    EXPECT_EQ(DisplayPowerOf(true, 1, off.data()), std::nullopt) << "data that is not a DWORD";
    EXPECT_EQ(DisplayPowerOf(true, 8, off.data()), std::nullopt);
    EXPECT_EQ(DisplayPowerOf(true, 4, nullptr), std::nullopt);
}

} // namespace
} // namespace sorvane
