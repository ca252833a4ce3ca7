// The monitors' rains laid out: a rain each or one spanned, in pixels (X11, Windows) and in the
// compositor's logical units (Wayland), at mixed densities, with gaps, negative origins and
// portrait monitors, and with the user's scale.
#include "platform/layout/ScreenLayout.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace sorvane {
namespace {

struct Panel {
    int rain, x, y;
    double density;
};

struct LayoutCase {
    const char* what;
    std::vector<Monitor> monitors;
    DesktopUnits units;
    Spread spread;
    std::optional<double> user_scale;
    std::vector<RainScreen> rains;
    std::vector<Panel> panels;
};

void Check(const std::vector<LayoutCase>& cases)
{
    for (const LayoutCase& c : cases) {
        const ScreenLayout layout = LayOutScreens(c.monitors, c.units, c.spread, c.user_scale);
        ASSERT_EQ(layout.rains.size(), c.rains.size()) << c.what;
        for (std::size_t i = 0; i < c.rains.size(); ++i) {
            EXPECT_EQ(layout.rains[i].width, c.rains[i].width) << c.what << ", rain " << i;
            EXPECT_EQ(layout.rains[i].height, c.rains[i].height) << c.what << ", rain " << i;
        }
        ASSERT_EQ(layout.panels.size(), c.panels.size()) << c.what;
        for (std::size_t i = 0; i < c.panels.size(); ++i) {
            const MonitorPanel& panel = layout.panels[i];
            EXPECT_EQ(panel.rain, c.panels[i].rain) << c.what << ", monitor " << i;
            EXPECT_EQ(panel.x, c.panels[i].x) << c.what << ", monitor " << i;
            EXPECT_EQ(panel.y, c.panels[i].y) << c.what << ", monitor " << i;
            EXPECT_DOUBLE_EQ(panel.density.Scale(), c.panels[i].density) << c.what << ", monitor " << i;
        }
    }
}

constexpr DesktopUnits Pixels = DesktopUnits::Pixels;
constexpr DesktopUnits Logical = DesktopUnits::Logical;
constexpr Spread Each = Spread::PerMonitor;
constexpr Spread Span = Spread::Span;
const std::optional<double> Own = std::nullopt;

TEST(LayOutScreens, EachMonitorGetsARainLaidOutToItAtItsOwnDensity)
{
    Check({
        {"one monitor", {{{0, 0, 1920, 1080}, 1.0}}, Pixels, Each, Own, {{1920, 1080}}, {{0, 0, 0, 1.0}}},
        {"two side by side",
         {{{0, 0, 1920, 1080}, 1.0}, {{1920, 0, 1920, 1080}, 1.0}},
         Pixels,
         Each,
         Own,
         {{1920, 1080}, {1920, 1080}},
         {{0, 0, 0, 1.0}, {1, 0, 0, 1.0}}},
        {"a 4K monitor at 200 %",
         {{{0, 0, 3840, 2160}, 2.0}},
         Pixels,
         Each,
         Own,
         {{1920, 1080}},
         {{0, 0, 0, 2.0}}},
        {"a laptop at 150 % beside a monitor at 100 %",
         {{{0, 0, 2880, 1800}, 1.5}, {{2880, 0, 1920, 1080}, 1.0}},
         Pixels,
         Each,
         Own,
         {{1920, 1200}, {1920, 1080}},
         {{0, 0, 0, 1.5}, {1, 0, 0, 1.0}}},
        {"a monitor at 100 % beside a 4K one at 200 %",
         {{{0, 0, 1920, 1080}, 1.0}, {{1920, 0, 3840, 2160}, 2.0}},
         Pixels,
         Each,
         Own,
         {{1920, 1080}, {1920, 1080}},
         {{0, 0, 0, 1.0}, {1, 0, 0, 2.0}}},
        {"left of and above the primary, with a gap, one portrait",
         {{{0, 0, 1920, 1080}, 1.0}, {{-1100, -400, 1080, 1920}, 1.0}},
         Pixels,
         Each,
         Own,
         {{1920, 1080}, {1080, 1920}},
         {{0, 0, 0, 1.0}, {1, 0, 0, 1.0}}},
        {"100, 125, 150, 175 and 200 % in a row",
         {{{0, 0, 1920, 1080}, 1.0},
          {{1920, 0, 2400, 1350}, 1.25},
          {{4320, 0, 2880, 1620}, 1.5},
          {{7200, 0, 3360, 1890}, 1.75},
          {{10560, 0, 3840, 2160}, 2.0}},
         Pixels,
         Each,
         Own,
         {{1920, 1080}, {1920, 1080}, {1920, 1080}, {1920, 1080}, {1920, 1080}},
         {{0, 0, 0, 1.0}, {1, 0, 0, 1.25}, {2, 0, 0, 1.5}, {3, 0, 0, 1.75}, {4, 0, 0, 2.0}}},
        {"-scale 2 on a desktop of one density",
         {{{0, 0, 1920, 1080}, 1.0}, {{1920, 0, 1280, 1024}, 1.0}},
         Pixels,
         Each,
         2.0,
         {{960, 540}, {640, 512}},
         {{0, 0, 0, 2.0}, {1, 0, 0, 2.0}}},
        {"-scale 3 over a 1x and a 2x monitor: the densest at 3, the other in proportion",
         {{{0, 0, 1920, 1080}, 1.0}, {{1920, 0, 3840, 2160}, 2.0}},
         Pixels,
         Each,
         3.0,
         {{1280, 720}, {1280, 720}},
         {{0, 0, 0, 1.5}, {1, 0, 0, 3.0}}},
        {"Wayland outputs at 1 and 2: logical sizes",
         {{{0, 0, 1280, 720}, 1.0}, {{1280, 0, 1280, 720}, 2.0}},
         Logical,
         Each,
         Own,
         {{1280, 720}, {1280, 720}},
         {{0, 0, 0, 1.0}, {1, 0, 0, 2.0}}},
        {"a Wayland output at 1.5 with -scale 1: a buffer pixel a rain pixel",
         {{{0, 0, 1280, 720}, 1.5}},
         Logical,
         Each,
         1.0,
         {{1920, 1080}},
         {{0, 0, 0, 1.0}}},
    });
}

TEST(LayOutScreens, SpannedOneRainCoversTheUnionEachMonitorDrawingItsPartAtItsOwnDensity)
{
    Check({
        {"two side by side",
         {{{0, 0, 1920, 1080}, 1.0}, {{1920, 0, 1920, 1080}, 1.0}},
         Pixels,
         Span,
         Own,
         {{3840, 1080}},
         {{0, 0, 0, 1.0}, {0, 1920, 0, 1.0}}},
        {"one desktop at 200 %: positions over the density",
         {{{0, 0, 3840, 2160}, 2.0}, {{3840, 0, 3840, 2160}, 2.0}},
         Pixels,
         Span,
         Own,
         {{3840, 1080}},
         {{0, 0, 0, 2.0}, {0, 1920, 0, 2.0}}},
        {"a laptop at 150 % beside a monitor at 100 %: they still meet",
         {{{0, 0, 2880, 1800}, 1.5}, {{2880, 0, 1920, 1080}, 1.0}},
         Pixels,
         Span,
         Own,
         {{3840, 1200}},
         {{0, 0, 0, 1.5}, {0, 1920, 0, 1.0}}},
        {"a 4K monitor at 200 % left of the primary, below its top",
         {{{0, 0, 1920, 1080}, 1.0}, {{-3840, 200, 3840, 2160}, 2.0}},
         Pixels,
         Span,
         Own,
         {{3840, 1280}},
         {{0, 1920, 0, 1.0}, {0, 0, 200, 2.0}}},
        {"stacked at 100 % over 200 %",
         {{{0, 0, 1920, 1080}, 1.0}, {{0, 1080, 3840, 2160}, 2.0}},
         Pixels,
         Span,
         Own,
         {{1920, 2160}},
         {{0, 0, 0, 1.0}, {0, 0, 1080, 2.0}}},
        {"a gap between two",
         {{{0, 0, 1920, 1080}, 1.0}, {{2000, 0, 1920, 1080}, 1.0}},
         Pixels,
         Span,
         Own,
         {{3920, 1080}},
         {{0, 0, 0, 1.0}, {0, 2000, 0, 1.0}}},
        {"a portrait monitor beside a landscape one",
         {{{0, 0, 1080, 1920}, 1.0}, {{1080, 420, 1920, 1080}, 1.0}},
         Pixels,
         Span,
         Own,
         {{3000, 1920}},
         {{0, 0, 0, 1.0}, {0, 1080, 420, 1.0}}},
        {"-scale 2 on X11",
         {{{0, 0, 1920, 1080}, 1.0}, {{1920, 0, 1920, 1080}, 1.0}},
         Pixels,
         Span,
         2.0,
         {{1920, 540}},
         {{0, 0, 0, 2.0}, {0, 960, 0, 2.0}}},
    });
}

// What the Wayland wall has always done: the compositor's logical units are the rain's pixels.
TEST(LayOutScreens, SpannedOverWaylandOutputsInTheCompositorsLogicalUnits)
{
    Check({
        {"one output", {{{0, 0, 1280, 720}, 1.0}}, Logical, Span, Own, {{1280, 720}}, {{0, 0, 0, 1.0}}},
        {"sizes differ: a gap below the smaller",
         {{{0, 0, 1280, 720}, 1.0}, {{1280, 0, 1920, 1080}, 1.0}},
         Logical,
         Span,
         Own,
         {{3200, 1080}},
         {{0, 0, 0, 1.0}, {0, 1280, 0, 1.0}}},
        {"one left of and above the origin",
         {{{0, 0, 1280, 720}, 1.0}, {{-1024, -200, 1024, 768}, 1.0}},
         Logical,
         Span,
         Own,
         {{2304, 920}},
         {{0, 1024, 200, 1.0}, {0, 0, 0, 1.0}}},
        {"a 1x and a 2x output side by side",
         {{{0, 0, 1280, 720}, 1.0}, {{1280, 0, 1280, 720}, 2.0}},
         Logical,
         Span,
         Own,
         {{2560, 720}},
         {{0, 0, 0, 1.0}, {0, 1280, 0, 2.0}}},
        {"a 2x output over a 1x one: the lower placed in logical units",
         {{{0, 0, 1280, 720}, 2.0}, {{0, 720, 1280, 720}, 1.0}},
         Logical,
         Span,
         Own,
         {{1280, 1440}},
         {{0, 0, 0, 2.0}, {0, 0, 720, 1.0}}},
        {"the same with -scale 3: the densest at 3, the lower still meets it",
         {{{0, 0, 1280, 720}, 2.0}, {{0, 720, 1280, 720}, 1.0}},
         Logical,
         Span,
         3.0,
         {{853, 960}},
         {{0, 0, 0, 3.0}, {0, 0, 480, 1.5}}},
        {"fractional", {{{0, 0, 1707, 960}, 1.5}}, Logical, Span, Own, {{1707, 960}}, {{0, 0, 0, 1.5}}},
        {"-scale 2 on a desktop that sets no density",
         {{{0, 0, 1280, 720}, 1.0}, {{1280, 0, 1280, 720}, 1.0}},
         Logical,
         Span,
         2.0,
         {{1280, 360}},
         {{0, 0, 0, 2.0}, {0, 640, 0, 2.0}}},
        {"-scale 3 with a 1x and a 2x output",
         {{{0, 0, 1280, 720}, 1.0}, {{1280, 0, 1280, 720}, 2.0}},
         Logical,
         Span,
         3.0,
         {{1706, 480}},
         {{0, 0, 0, 1.5}, {0, 853, 0, 3.0}}},
        {"two outputs at 1.75",
         {{{0, 0, 1097, 617}, 1.75}, {{1097, 0, 1097, 617}, 1.75}},
         Logical,
         Span,
         Own,
         {{2194, 617}},
         {{0, 0, 0, 1.75}, {0, 1097, 0, 1.75}}},
        {"-scale 1 on a 1.75 output, rounded to the nearest",
         {{{0, 0, 1707, 961}, 1.75}},
         Logical,
         Span,
         1.0,
         {{2987, 1682}},
         {{0, 0, 0, 1.0}}},
        {"-scale 1.5 over a 1.25 and a 1.75 output",
         {{{0, 0, 1536, 864}, 1.25}, {{1536, 0, 1097, 617}, 1.75}},
         Logical,
         Span,
         1.5,
         {{3072, 1008}},
         {{0, 0, 0, 1.25 * 1.5 / 1.75}, {0, 1792, 0, 1.5}}},
        {"-scale 0.5 on two 1.5 outputs",
         {{{0, 0, 1280, 720}, 1.5}, {{1280, 0, 1280, 720}, 1.5}},
         Logical,
         Span,
         0.5,
         {{7680, 2160}},
         {{0, 0, 0, 0.5}, {0, 3840, 0, 0.5}}},
    });
}

TEST(LayOutScreens, NoMonitorNoRain)
{
    for (Spread spread : {Each, Span}) {
        const ScreenLayout layout = LayOutScreens({}, Pixels, spread, std::nullopt);
        EXPECT_TRUE(layout.rains.empty());
        EXPECT_TRUE(layout.panels.empty());
    }
}

} // namespace
} // namespace sorvane
