// The Windows screen's rules that need no Windows: the rains and windows of the full-screen saver
// over the monitors the system lists, and which states of the console's display stop the drawing.
#include "platform/win32/DisplayPower.h"
#include "platform/win32/Monitors.h"

#include "RectPrinting.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

namespace sorvane {

inline void PrintTo(const RainPane& pane, std::ostream* out)
{
    *out << pane.monitor << " ";
    PrintTo(pane.window, out);
    *out << " rain " << pane.rain << " from " << pane.origin_x << "," << pane.origin_y << " at "
         << pane.density.Scale();
}

inline void PrintTo(const PlannedRain& rain, std::ostream* out)
{
    *out << rain.name << " " << rain.screen.width << "x" << rain.screen.height;
}

namespace {

MonitorInfo Monitor(const char* name, Rect bounds, double dpi = 96.0, bool primary = false)
{
    return MonitorInfo{bounds, Rect{bounds.x, bounds.y, bounds.width, bounds.height - 40}, dpi, primary,
                       name};
}
MonitorInfo Primary(const char* name, Rect bounds, double dpi = 96.0)
{
    return Monitor(name, bounds, dpi, true);
}

struct PlanCase {
    const char* what;
    std::vector<MonitorInfo> monitors;
    std::optional<double> user_scale;
    std::vector<PlannedRain> rains;
    std::vector<RainPane> panes;
};

void CheckPlans(Spread spread, const std::vector<PlanCase>& cases)
{
    for (const PlanCase& item : cases) {
        const RainPlan plan = PlanRains(item.monitors, spread, item.user_scale);
        EXPECT_EQ(plan.rains, item.rains) << item.what;
        EXPECT_EQ(plan.panes, item.panes) << item.what;
    }
}

const std::optional<double> Own = std::nullopt;

// Each monitor's rain is laid out to it as to one screen: its pixels over its own density.
TEST(RainPlan, ARainOnEachMonitorAtItsOwnDensity)
{
    CheckPlans(Spread::PerMonitor,
               {
                   {"one monitor",
                    {Primary("D1", {0, 0, 1920, 1080})},
                    Own,
                    {{"D1", {1920, 1080}}},
                    {{"D1", {0, 0, 1920, 1080}, 0, 0, 0, Density(1.0)}}},
                   {"a laptop at 150 % with a monitor at 100 % beside it",
                    {Primary("D1", {0, 0, 2880, 1800}, 144), Monitor("D2", {2880, 0, 1920, 1080})},
                    Own,
                    {{"D1", {1920, 1200}}, {"D2", {1920, 1080}}},
                    {{"D1", {0, 0, 2880, 1800}, 0, 0, 0, Density(1.5)},
                     {"D2", {2880, 0, 1920, 1080}, 1, 0, 0, Density(1.0)}}},
                   {"left of the primary: negative places, the primary still first",
                    {Monitor("D2", {-1280, 0, 1280, 1024}), Primary("D1", {0, 0, 1920, 1080})},
                    Own,
                    {{"D1", {1920, 1080}}, {"D2", {1280, 1024}}},
                    {{"D1", {0, 0, 1920, 1080}, 0, 0, 0, Density(1.0)},
                     {"D2", {-1280, 0, 1280, 1024}, 1, 0, 0, Density(1.0)}}},
                   {"above the primary, and a 4K monitor at 200 % beside it",
                    {Primary("D1", {0, 0, 1920, 1080}), Monitor("D2", {0, -1080, 1920, 1080}),
                     Monitor("D3", {1920, 0, 3840, 2160}, 192)},
                    Own,
                    {{"D1", {1920, 1080}}, {"D2", {1920, 1080}}, {"D3", {1920, 1080}}},
                    {{"D1", {0, 0, 1920, 1080}, 0, 0, 0, Density(1.0)},
                     {"D2", {0, -1080, 1920, 1080}, 1, 0, 0, Density(1.0)},
                     {"D3", {1920, 0, 3840, 2160}, 2, 0, 0, Density(2.0)}}},
                   {"a gap and a portrait monitor above the primary's top",
                    {Primary("D1", {0, 0, 1920, 1080}), Monitor("D2", {2000, -200, 1080, 1920})},
                    Own,
                    {{"D1", {1920, 1080}}, {"D2", {1080, 1920}}},
                    {{"D1", {0, 0, 1920, 1080}, 0, 0, 0, Density(1.0)},
                     {"D2", {2000, -200, 1080, 1920}, 1, 0, 0, Density(1.0)}}},
                   {"100, 125, 150, 175 and 200 %: the same rain on each",
                    {Primary("D1", {0, 0, 1920, 1080}), Monitor("D2", {1920, 0, 2400, 1350}, 120),
                     Monitor("D3", {4320, 0, 2880, 1620}, 144), Monitor("D4", {7200, 0, 3360, 1890}, 168),
                     Monitor("D5", {10560, 0, 3840, 2160}, 192)},
                    Own,
                    {{"D1", {1920, 1080}},
                     {"D2", {1920, 1080}},
                     {"D3", {1920, 1080}},
                     {"D4", {1920, 1080}},
                     {"D5", {1920, 1080}}},
                    {{"D1", {0, 0, 1920, 1080}, 0, 0, 0, Density(1.0)},
                     {"D2", {1920, 0, 2400, 1350}, 1, 0, 0, Density(1.25)},
                     {"D3", {4320, 0, 2880, 1620}, 2, 0, 0, Density(1.5)},
                     {"D4", {7200, 0, 3360, 1890}, 3, 0, 0, Density(1.75)},
                     {"D5", {10560, 0, 3840, 2160}, 4, 0, 0, Density(2.0)}}},
                   {"-scale 2 on two monitors of one dpi",
                    {Primary("D1", {0, 0, 1920, 1080}), Monitor("D2", {1920, 0, 1280, 1024})},
                    2.0,
                    {{"D1", {960, 540}}, {"D2", {640, 512}}},
                    {{"D1", {0, 0, 1920, 1080}, 0, 0, 0, Density(2.0)},
                     {"D2", {1920, 0, 1280, 1024}, 1, 0, 0, Density(2.0)}}},
                   {"-scale 3 over 100 % and 200 %: the densest at 3, the other in proportion",
                    {Primary("D1", {0, 0, 1920, 1080}), Monitor("D2", {1920, 0, 3840, 2160}, 192)},
                    3.0,
                    {{"D1", {1280, 720}}, {"D2", {1280, 720}}},
                    {{"D1", {0, 0, 1920, 1080}, 0, 0, 0, Density(1.5)},
                     {"D2", {1920, 0, 3840, 2160}, 1, 0, 0, Density(3.0)}}},
                   {"mirrored monitors: one window, under the primary's name and density",
                    {Monitor("D2", {0, 0, 1920, 1080}, 192), Primary("D1", {0, 0, 1920, 1080}, 96)},
                    Own,
                    {{"D1", {1920, 1080}}},
                    {{"D1", {0, 0, 1920, 1080}, 0, 0, 0, Density(1.0)}}},
                   {"a monitor without a name is named by its place",
                    {Primary("", {-1920, 0, 1920, 1080})},
                    Own,
                    {{"at -1920,0", {1920, 1080}}},
                    {{"at -1920,0", {-1920, 0, 1920, 1080}, 0, 0, 0, Density(1.0)}}},
                   {"no monitor: no rain, no window", {}, Own, {}, {}},
                   {"only an empty one", {Primary("D1", {0, 0, 0, 0})}, Own, {}, {}},
               });
}

// Spanned: one rain over the union; each window starts where its monitor's part of the rain does,
// that place times the monitor's own density, and draws at that density.
TEST(RainPlan, OneRainAcrossTheMonitorsEachDrawingItsPartAtItsOwnDensity)
{
    CheckPlans(Spread::Span,
               {
                   {"two side by side",
                    {Primary("D1", {0, 0, 1920, 1080}), Monitor("D2", {1920, 0, 1920, 1080})},
                    Own,
                    {{"span", {3840, 1080}}},
                    {{"D1", {0, 0, 1920, 1080}, 0, 0, 0, Density(1.0)},
                     {"D2", {1920, 0, 1920, 1080}, 0, 1920, 0, Density(1.0)}}},
                   {"a 4K monitor at 200 % right of the primary: its part starts at 1920, 3840 of its pixels",
                    {Primary("D1", {0, 0, 1920, 1080}), Monitor("D2", {1920, 0, 3840, 2160}, 192)},
                    Own,
                    {{"span", {3840, 1080}}},
                    {{"D1", {0, 0, 1920, 1080}, 0, 0, 0, Density(1.0)},
                     {"D2", {1920, 0, 3840, 2160}, 0, 3840, 0, Density(2.0)}}},
                   {"a 4K monitor at 200 % left of the primary, below its top",
                    {Primary("D1", {0, 0, 1920, 1080}), Monitor("D2", {-3840, 200, 3840, 2160}, 192)},
                    Own,
                    {{"span", {3840, 1280}}},
                    {{"D1", {0, 0, 1920, 1080}, 0, 1920, 0, Density(1.0)},
                     {"D2", {-3840, 200, 3840, 2160}, 0, 0, 400, Density(2.0)}}},
                   {"100 % over 200 %",
                    {Primary("D1", {0, 0, 1920, 1080}), Monitor("D2", {0, 1080, 3840, 2160}, 192)},
                    Own,
                    {{"span", {1920, 2160}}},
                    {{"D1", {0, 0, 1920, 1080}, 0, 0, 0, Density(1.0)},
                     {"D2", {0, 1080, 3840, 2160}, 0, 0, 2160, Density(2.0)}}},
                   {"a laptop at 150 % with a monitor at 100 % beside it",
                    {Primary("D1", {0, 0, 2880, 1800}, 144), Monitor("D2", {2880, 0, 1920, 1080})},
                    Own,
                    {{"span", {3840, 1200}}},
                    {{"D1", {0, 0, 2880, 1800}, 0, 0, 0, Density(1.5)},
                     {"D2", {2880, 0, 1920, 1080}, 0, 1920, 0, Density(1.0)}}},
                   {"a gap, and a portrait monitor left of the primary",
                    {Primary("D1", {0, 0, 1920, 1080}), Monitor("D2", {2000, 0, 1920, 1080}),
                     Monitor("D3", {-1080, -420, 1080, 1920})},
                    Own,
                    {{"span", {5000, 1920}}},
                    {{"D1", {0, 0, 1920, 1080}, 0, 1080, 420, Density(1.0)},
                     {"D3", {-1080, -420, 1080, 1920}, 0, 0, 0, Density(1.0)},
                     {"D2", {2000, 0, 1920, 1080}, 0, 3080, 420, Density(1.0)}}},
                   {"-scale 2 on two monitors of one dpi",
                    {Primary("D1", {0, 0, 1920, 1080}), Monitor("D2", {1920, 0, 1920, 1080})},
                    2.0,
                    {{"span", {1920, 540}}},
                    {{"D1", {0, 0, 1920, 1080}, 0, 0, 0, Density(2.0)},
                     {"D2", {1920, 0, 1920, 1080}, 0, 1920, 0, Density(2.0)}}},
                   {"one monitor",
                    {Primary("D1", {0, 0, 1920, 1080}, 120)},
                    Own,
                    {{"span", {1536, 864}}},
                    {{"D1", {0, 0, 1920, 1080}, 0, 0, 0, Density(1.25)}}},
                   {"no monitor: no rain, no window", {}, Own, {}, {}},
               });
}

TEST(RainPlan, TheVirtualScreenHoldsEveryMonitor)
{
    const std::vector<MonitorInfo> monitors{Monitor("D2", {-1920, 300, 1920, 1080}),
                                            Primary("D1", {0, 0, 2560, 1440})};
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
