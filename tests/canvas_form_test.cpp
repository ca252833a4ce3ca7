// Tests of the one canvas window, a wall of panels grouped into screens: panels grouped as a layout
// says, each screen with its area and its panels' places, a screen keeping its id (and so its rain)
// while it keeps a panel, drawing reaching only a screen's own panels; a rain on each of several
// screens, the same on screens of one size and each what that screen alone shows; a stamp lands on
// each panel where the hand-worked table says, at the scales laptops use (1.25, 1.5, 1.75) as well as
// 1 and 2; the real rain drawn over two panels of one screen shows, on each, exactly what one panel
// over the whole area shows there at its scale; the panels share one glyph cache; panels added later
// take the device context in force; a removed panel gets nothing more; new pixels and a new density
// keep or repaint what they should.
// Its message screen: answered by the four keys and a click on the window's own screens, never in
// a host's window; drawn on every panel, anew on new pixels; and laid out at six scales as the
// table says, checked against what it really draws.
#include "CanvasPixels.h"
#include "ScreenlessWindow.h"
#include "TempFolder.h"
#include "app/Main.h"
#include "depth/DepthMap.h"
#include "depth/SampleImages.h"
#include "platform/canvas/GlyphCache.h"
#include "platform/canvas/MessageText.h"
#include "platform/memory/MemoryForm.h"
#include "platform/memory/VirtualClockServices.h"
#include "platform/platform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace sorvane {
namespace {

using testing::FontFile;
using testing::ScreenlessWindow;
using testing::Snapshot;
using TestWall = ScreenlessWindow;

struct PanelCase {
    int x, y, width, height; // logical
    double scale;
};

// Rain for a number of frames from one clock, so that every run draws the same.
void RunRainOn(Form1& form, const std::string& images, long frames)
{
    VirtualClockServices services(ParseClockText("12:00:27"));
    RunOptions options;
    options.frame_limit = frames;
    ASSERT_EQ(RunProgram(form, services, images, options), 0);
}

class CanvasFormTest : public ::testing::Test {
  protected:
    void SetUp() override { WriteSampleImages(images_.String()); }
    std::string Images() const { return images_.String(); }

  private:
    testing::TempFolder images_{"sorvane-wall"};
};

// Compares a panel with the same part of a whole-area panel at its scale.
void ExpectSamePart(const Canvas& part, const Canvas& whole, int origin_x, int origin_y, const char* what)
{
    long differing = 0, lit = 0;
    for (int y = 0; y < part.Height(); ++y) {
        for (int x = 0; x < part.Width(); ++x) {
            const std::uint32_t pixel = part.PixelAt(x, y);
            lit += pixel != 0;
            differing += pixel != whole.PixelAt(origin_x + x, origin_y + y);
        }
    }
    EXPECT_EQ(differing, 0) << what;
    EXPECT_GT(lit, 500) << what << ": the rain reached this canvas";
}

// A stamp at a logical place lands on a panel at its position relative to the panel's place, times
// the panel's scale, rounded to the nearest pixel with halves away from zero: worked out by hand
// here, and compared with the same glyph drawn straight onto a canvas at that place. A panel at 1x
// at the wall's origin shows its part beside it.
TEST(CanvasForm, StampsLandWhereTheTableSaysOnEachPanel)
{
    struct Case {
        int panel_x, panel_y; // logical
        double scale;
        int x, y;                   // the stamp, logical
        int physical_x, physical_y; // where it lands on the canvas, worked out by hand
    };
    const Case cases[] = {
        {200, 0, 1.0, 210, 5, 10, 5},   {200, 10, 2.0, 203, 7, 6, -6},
        {201, 0, 1.25, 210, 9, 11, 11}, {201, 0, 1.25, 207, 2, 8, 3},    // 7.5 and 2.5 round up
        {241, 3, 1.5, 250, 4, 14, 2},   {241, 3, 1.5, 238, 0, -5, -5},   // 13.5, 1.5; -4.5 down
        {190, 0, 1.75, 200, 6, 18, 11}, {190, 0, 1.75, 188, -2, -4, -4}, // 17.5, 10.5; -3.5
        {193, 0, 1.75, 197, 3, 7, 5},   {150, 20, 1.5, 151, 21, 2, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("scale " + std::to_string(c.scale) + ", canvas at " + std::to_string(c.panel_x) + "," +
                     std::to_string(c.panel_y) + ", stamp at " + std::to_string(c.x) + "," +
                     std::to_string(c.y));
        TestWall wall;
        Canvas& left = wall.AddPanel();
        wall.ResizePanel(left, 150, 60);
        Canvas& canvas = wall.AddPanel();
        wall.SetPanelDensity(canvas, Density(c.scale));
        wall.ResizePanel(canvas, 90, 60);
        CanvasScreen& screen = wall.OneScreen({{&left, 0, 0}, {&canvas, c.panel_x, c.panel_y}}, 400, 100);
        screen.SetForeColor(Rgb(0, 255, 0));
        screen.SetFontSize(8.0F);
        EXPECT_TRUE(screen.TextOutA(c.x, c.y, "#"));

        Canvas expected(FontFile());
        expected.SetDensity(Density(c.scale));
        expected.Resize(90, 60);
        expected.SetTextColour(Rgb(0, 255, 0));
        expected.SetFontSize(8.0F);
        EXPECT_FALSE(expected.TextOut(c.physical_x, c.physical_y, "#").Empty())
            << "the stamp reaches the canvas";
        EXPECT_EQ(Snapshot(canvas), Snapshot(expected));

        Canvas expected_left(FontFile());
        expected_left.Resize(150, 60);
        expected_left.SetTextColour(Rgb(0, 255, 0));
        expected_left.SetFontSize(8.0F);
        expected_left.TextOut(c.x, c.y, "#");
        EXPECT_EQ(Snapshot(left), Snapshot(expected_left)) << "the canvas at the origin";
    }
}

// One glyph cache serves every panel of the wall: two screens at the same scale draw with the same
// sizes, rendered once.
TEST(CanvasForm, PanelsShareOneGlyphCache)
{
    TestWall wall;
    Canvas& first = wall.AddPanel();
    Canvas& second = wall.AddPanel();
    EXPECT_EQ(&first.Glyphs(), &second.Glyphs());
    first.SetDensity(Density(1.5));
    second.SetDensity(Density(1.5));
    wall.OneScreen({{&first, 0, 0}, {&second, 100, 0}}, 200, 100).SetFontSize(8.0F);
    const SizeCache& size = first.Glyphs().Size(Density(1.5).FontSize26_6(8.0));
    EXPECT_EQ(first.LineHeight(), size.ascender - size.descender);
    EXPECT_EQ(second.LineHeight(), size.ascender - size.descender);
}

// The panels grouped into screens as the layout says: a screen for each rain, in the layout's
// order, with the rain's area, and each panel at its place on its rain's screen at its density.
TEST(CanvasForm, PanelsAreGroupedIntoTheLayoutsRainsEachScreenWithItsAreaAndItsPanelsPlaces)
{
    struct Placement {
        int rain, x, y;
        double density;
    };
    struct Case {
        const char* what;
        std::vector<RainScreen> rains;
        std::vector<Placement> panels; // one for each of three panels; rain -1: left out
    };
    const Case cases[] = {
        {"a rain on each",
         {{1920, 1080}, {1280, 720}, {640, 360}},
         {{0, 0, 0, 1.0}, {1, 0, 0, 1.5}, {2, 0, 0, 2.0}}},
        {"one rain spanned", {{2560, 1080}}, {{0, 0, 0, 1.0}, {0, 1920, 0, 1.0}, {0, 1920, 720, 2.0}}},
        {"two rains, one over two panels",
         {{1000, 500}, {800, 600}},
         {{1, 0, 0, 1.0}, {0, 0, 0, 1.25}, {0, 600, 100, 1.25}}},
        {"a panel left out", {{800, 600}, {800, 600}}, {{0, 0, 0, 1.0}, {-1, 0, 0, 1.0}, {1, 0, 0, 1.0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestWall wall;
        std::vector<Canvas*> panels;
        ScreenLayout layout{c.rains, {}};
        for (const Placement& placement : c.panels) {
            Canvas& panel = wall.AddPanel();
            wall.ResizePanel(panel, 64, 48);
            panels.push_back(&panel);
            layout.panels.push_back({placement.rain, placement.x, placement.y, Density(placement.density)});
        }
        wall.Arrange(panels, layout);
        const std::vector<Screen> screens = wall.Screens();
        ASSERT_EQ(screens.size(), c.rains.size());
        for (std::size_t rain = 0; rain < c.rains.size(); ++rain) {
            EXPECT_EQ(screens[rain].form->Width(), c.rains[rain].width * TwipsPerPixel) << "rain " << rain;
            EXPECT_EQ(screens[rain].form->Height(), c.rains[rain].height * TwipsPerPixel) << "rain " << rain;
        }
        for (std::size_t i = 0; i < panels.size(); ++i) {
            const Placement& placement = c.panels[i];
            CanvasScreen* screen = wall.ScreenOf(*panels[i]);
            if (placement.rain < 0) {
                EXPECT_EQ(screen, nullptr) << "panel " << i;
                continue;
            }
            ASSERT_EQ(screen, screens[static_cast<std::size_t>(placement.rain)].form) << "panel " << i;
            EXPECT_EQ(screen->PlaceOf(*panels[i]), (CanvasScreen::Place{placement.x, placement.y}))
                << "panel " << i;
            EXPECT_EQ(panels[i]->DisplayDensity(), Density(placement.density)) << "panel " << i;
        }
    }
}

// A screen keeps its id while it keeps one of its panels, so that its rain goes on; a rain with none
// of its panels any more gets a new screen, and an id never comes back.
TEST(CanvasForm, AScreenKeepsItsIdWhileItKeepsAPanel)
{
    TestWall wall;
    Canvas* a = &wall.AddPanel();
    Canvas* b = &wall.AddPanel();
    const auto each = [&](const std::vector<Canvas*>& panels) {
        ScreenLayout layout;
        for (std::size_t i = 0; i < panels.size(); ++i) {
            layout.rains.push_back({100, 100});
            layout.panels.push_back({static_cast<int>(i), 0, 0, Density()});
        }
        wall.Arrange(panels, layout);
    };
    const auto spanned = [&](const std::vector<Canvas*>& panels) {
        ScreenLayout layout{{{100 * static_cast<int>(panels.size()), 100}}, {}};
        for (std::size_t i = 0; i < panels.size(); ++i)
            layout.panels.push_back({0, 100 * static_cast<int>(i), 0, Density()});
        wall.Arrange(panels, layout);
    };
    const auto ids = [&] {
        std::vector<std::uint64_t> known;
        for (const Screen& screen : wall.Screens())
            known.push_back(screen.id);
        return known;
    };
    each({a, b});
    const std::vector<std::uint64_t> first = ids();
    ASSERT_EQ(first.size(), 2u);
    EXPECT_NE(first[0], first[1]);

    wall.RemovePanel(*a);
    EXPECT_EQ(ids(), (std::vector<std::uint64_t>{first[1]})) << "the screen of a panel removed goes";
    Canvas* c = &wall.AddPanel();
    each({c, b});
    const std::vector<std::uint64_t> second = ids();
    ASSERT_EQ(second.size(), 2u);
    EXPECT_EQ(second[1], first[1]) << "b's screen stays, now second";
    EXPECT_GT(second[0], first[1]) << "a new monitor, a new screen";

    spanned({b, c});
    EXPECT_EQ(ids(), (std::vector<std::uint64_t>{first[1]})) << "spanned: the screen of the first panel";
    wall.RemovePanel(*b);
    spanned({c});
    EXPECT_EQ(ids(), (std::vector<std::uint64_t>{first[1]})) << "spanned: kept by any panel left";
    wall.RemovePanel(*c);
    EXPECT_TRUE(wall.Screens().empty()) << "no panel, no screen";
    Canvas* d = &wall.AddPanel();
    each({d});
    ASSERT_EQ(ids().size(), 1u);
    EXPECT_GT(ids()[0], second[0]);
}

// What a screen draws reaches its own panels and no other screen's.
TEST(CanvasForm, EachScreenDrawsOnItsOwnPanelsAlone)
{
    TestWall wall;
    Canvas& left = wall.AddPanel();
    Canvas& right = wall.AddPanel();
    for (Canvas* panel : {&left, &right})
        wall.ResizePanel(*panel, 80, 40);
    wall.Arrange({&left, &right}, {{{80, 40}, {80, 40}}, {{0, 0, 0, Density()}, {1, 0, 0, Density()}}});
    CanvasScreen& first = *wall.ScreenOf(left);
    first.SetBackColor(Rgb(0, 0, 90));
    first.SetForeColor(Rgb(0, 255, 0));
    first.SetFontSize(12.0F);
    first.TextOutA(5, 5, "W#");
    EXPECT_EQ(left.PixelAt(70, 35), 0x00005AU);
    const std::vector<std::uint32_t> drawn = Snapshot(left);
    EXPECT_GT(std::count(drawn.begin(), drawn.end(), 0x00FF00U), 20);
    EXPECT_EQ(Snapshot(right), std::vector<std::uint32_t>(80 * 40, 0U)) << "the other screen's panel";
}

// A rain on each screen of a window, all run by one loop: screens of one size show the same rain,
// and each screen shows what it would show alone, at its density.
TEST_F(CanvasFormTest, ARainOnEachScreenTheSameOnScreensOfOneSize)
{
    constexpr long Frames = 300;
    MemoryForm alone_1x(480, 200, FontFile());
    MemoryForm alone_2x(480, 200, FontFile());
    alone_2x.SetDensity(Density(2.0));
    RunRainOn(alone_1x, Images(), Frames);
    RunRainOn(alone_2x, Images(), Frames);

    TestWall wall;
    std::vector<Canvas*> panels;
    for (double scale : {1.0, 1.0, 2.0}) {
        Canvas& panel = wall.AddPanel();
        wall.SetPanelDensity(panel, Density(scale));
        wall.ResizePanel(panel, 480, 200);
        panels.push_back(&panel);
    }
    wall.Arrange(panels, {{{480, 200}, {480, 200}, {240, 100}},
                          {{0, 0, 0, Density(1.0)}, {1, 0, 0, Density(1.0)}, {2, 0, 0, Density(2.0)}}});
    VirtualClockServices services(ParseClockText("12:00:27"));
    RunOptions options;
    options.frame_limit = Frames;
    ASSERT_EQ(RunProgram(wall, services, PictureSettings{Images(), {}, PictureKinds::DepthBitmaps}, options),
              0);
    ExpectSamePart(*panels[0], alone_1x.canvas(), 0, 0, "the first 1x screen");
    ExpectSamePart(*panels[1], alone_1x.canvas(), 0, 0, "the second 1x screen");
    ExpectSamePart(*panels[2], alone_2x.canvas(), 0, 0, "the 2x screen");
}

TEST_F(CanvasFormTest, EachPanelShowsItsPartOfTheOneRainAtItsOwnScale)
{
    // Logical 480 x 200 in all: two screens side by side, one shorter (a gap below it), at 1x and
    // 2x in every combination, and a screen that starts left of another's edge (they overlap).
    const std::vector<std::vector<PanelCase>> walls = {
        {{0, 0, 240, 200, 1.0}, {240, 0, 240, 200, 1.0}},
        {{0, 0, 240, 120, 1.0}, {240, 0, 240, 200, 2.0}},
        {{0, 0, 240, 200, 2.0}, {240, 40, 240, 160, 1.0}},
        {{0, 0, 300, 200, 2.0}, {180, 0, 300, 200, 2.0}},
    };
    constexpr int AreaWidth = 480, AreaHeight = 200;
    constexpr long Frames = 300;
    MemoryForm whole_1x(AreaWidth, AreaHeight, FontFile());
    MemoryForm whole_2x(AreaWidth * 2, AreaHeight * 2, FontFile());
    whole_2x.SetDensity(Density(2.0));
    RunRainOn(whole_1x, Images(), Frames);
    RunRainOn(whole_2x, Images(), Frames);

    for (const auto& panels : walls) {
        TestWall wall;
        std::vector<Canvas*> canvases;
        std::vector<TestWall::Placed> placed;
        for (const PanelCase& panel : panels) {
            Canvas& canvas = wall.AddPanel();
            wall.SetPanelDensity(canvas, Density(panel.scale));
            wall.ResizePanel(canvas, static_cast<int>(panel.width * panel.scale),
                             static_cast<int>(panel.height * panel.scale));
            placed.push_back({&canvas, panel.x, panel.y});
            canvases.push_back(&canvas);
        }
        CanvasScreen& screen = wall.OneScreen(placed, AreaWidth, AreaHeight);
        EXPECT_EQ(screen.Width(), AreaWidth * TwipsPerPixel);
        EXPECT_EQ(screen.Height(), AreaHeight * TwipsPerPixel);
        RunRainOn(screen, Images(), Frames);
        for (std::size_t i = 0; i < panels.size(); ++i) {
            const PanelCase& panel = panels[i];
            const std::string what = "panel " + std::to_string(i) + " at " + std::to_string(panel.x) + "," +
                                     std::to_string(panel.y) + " scale " + std::to_string(panel.scale);
            const Canvas& whole = panel.scale == 1.0 ? whole_1x.canvas() : whole_2x.canvas();
            ExpectSamePart(*canvases[i], whole, static_cast<int>(panel.x * panel.scale),
                           static_cast<int>(panel.y * panel.scale), what.c_str());
        }
    }
}

TEST(CanvasForm, APanelAddedLaterTakesTheStateInForceAndARemovedOneGetsNothing)
{
    TestWall wall;
    Canvas& first = wall.AddPanel();
    wall.ResizePanel(first, 100, 40);
    CanvasScreen& screen = wall.Alone(first);
    screen.SetBackColor(Rgb(0, 0, 90));
    screen.SetForeColor(Rgb(0, 200, 0));
    screen.SetFontSize(20.0F);
    ASSERT_TRUE(screen.SetBkMode(Opaque));
    // A value that is no mode is refused, and changes nothing on any panel, nor for those to come.
    EXPECT_FALSE(screen.SetBkMode(13));
    EXPECT_FALSE(screen.SetBkMode(0));
    EXPECT_EQ(first.BkMode(), Opaque);

    Canvas& added = wall.AddPanel();
    wall.ResizePanel(added, 100, 40);
    EXPECT_EQ(&wall.OneScreen({{&first, 0, 0}, {&added, 100, 0}}, 200, 40), &screen) << "the same screen";
    EXPECT_EQ(added.PixelAt(50, 20), 0x00005AU) << "the background in force";
    EXPECT_EQ(added.BkMode(), Opaque);
    EXPECT_FLOAT_EQ(added.FontSize(), 20.0F);

    // The same text on each, at its own place: the same pixels, so the same colour, size and mode.
    screen.TextOutA(10, 5, "W");
    screen.TextOutA(110, 5, "W");
    long green = 0;
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 100; ++x) {
            ASSERT_EQ(first.PixelAt(x, y), added.PixelAt(x, y)) << x << "," << y;
            green += first.PixelAt(x, y) == 0x00C800U;
        }
    }
    EXPECT_GT(green, 20);

    wall.RemovePanel(added);
    EXPECT_EQ(wall.PanelCount(), 1U);
    EXPECT_EQ(screen.PanelCount(), 1U);
    screen.SetBackColor(Rgb(0, 0, 0));
    EXPECT_EQ(first.PixelAt(50, 20), 0U);
}

// A panel's new pixels keep what still fits; a panel's new density repaints it in the background,
// as what was drawn at the old one would stay too small or too large; the same density changes
// nothing. A wall of one panel takes its area from it.
TEST(CanvasForm, NewPixelsKeepWhatFitsAndANewDensityRepaints)
{
    TestWall wall;
    Canvas& panel = wall.AddPanel();
    wall.ResizePanel(panel, 120, 60);
    CanvasScreen& screen = wall.Alone(panel);
    EXPECT_EQ(screen.Width(), 120 * TwipsPerPixel);
    screen.SetBackColor(Rgb(0, 0, 90));
    screen.SetForeColor(Rgb(0, 200, 0));
    screen.TextOutA(10, 10, "W#");
    const std::vector<std::uint32_t> drawn = Snapshot(panel);

    wall.ResizePanel(panel, 200, 80);
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 200; ++x)
            ASSERT_EQ(panel.PixelAt(x, y), x < 120 && y < 60 ? drawn[y * 120 + x] : 0x00005AU)
                << x << "," << y;
    wall.SetPanelDensity(panel, Density(1.0));
    EXPECT_EQ(panel.PixelAt(12, 14), drawn[14 * 120 + 12]) << "the same density keeps the picture";
    wall.SetPanelDensity(panel, Density(2.0));
    EXPECT_EQ(&wall.Alone(panel), &screen);
    EXPECT_EQ(screen.Width(), 100 * TwipsPerPixel);
    EXPECT_EQ(screen.Height(), 40 * TwipsPerPixel);
    EXPECT_EQ(Snapshot(panel), std::vector<std::uint32_t>(200 * 80, 0x00005AU)) << "repainted";
}

// The message screen's light gray, and whether a pixel is lit by it.
bool Lit(std::uint32_t pixel) { return ((pixel >> 8) & 0xFF) > 60; }

long LitIn(const Canvas& canvas, const Rect& area)
{
    long lit = 0;
    for (int y = area.y; y < area.Bottom(); ++y)
        for (int x = area.x; x < area.Right(); ++x)
            lit += Lit(canvas.PixelAt(x, y));
    return lit;
}

// What answers a message and what does not: on the window's own screens each of the four keys and
// a click, each ending the message at once; in a host's window no key, only the program's end (the
// host takes the clicks); and where there is nowhere to show it, nothing is waited for.
TEST(CanvasFormMessage, TheFourKeysAndAClickAnswerItOnTheWindowsOwnScreens)
{
    using Step = ScreenlessWindow::Step;
    const auto key = [](MessageKey pressed) -> Step {
        return [pressed](ScreenlessWindow& window) {
            window.NoteKey(pressed);
            return true;
        };
    };
    const Step click = [](ScreenlessWindow& window) {
        window.NoteClick();
        return true;
    };
    const Step nothing = [](ScreenlessWindow&) { return true; };
    const Step end = [](ScreenlessWindow&) { return false; };
    struct Case {
        const char* what;
        MessagePlace place;
        std::vector<Step> steps;
        std::size_t waits; // how many of them the message waited for
    };
    const Case cases[] = {
        {"Return", MessagePlace::OwnScreens, {nothing, key(MessageKey::Return), nothing}, 2},
        {"keypad Enter", MessagePlace::OwnScreens, {key(MessageKey::KeypadEnter), nothing}, 1},
        {"Space", MessagePlace::OwnScreens, {nothing, nothing, key(MessageKey::Space)}, 3},
        {"Escape", MessagePlace::OwnScreens, {key(MessageKey::Escape), nothing}, 1},
        {"a click", MessagePlace::OwnScreens, {nothing, click, nothing}, 2},
        {"the program's end", MessagePlace::OwnScreens, {nothing, end, nothing}, 2},
        {"hosted: keys do not answer",
         MessagePlace::HostWindow,
         {key(MessageKey::Return), key(MessageKey::Space), key(MessageKey::Escape), end, nothing},
         4},
        {"nowhere to show it", MessagePlace::Nowhere, {nothing}, 0},
    };
    for (const Case& c : cases) {
        ScreenlessWindow window(c.place);
        window.ResizePanel(window.AddPanel(), 64, 32);
        window.steps = c.steps;
        // A click on the rain before the message does not answer it.
        window.NoteClick();
        window.ShowMessage("No images found", "Sorvane");
        EXPECT_EQ(window.waits, c.waits) << c.what;
        EXPECT_EQ(window.caption, "Sorvane") << c.what;
        EXPECT_FALSE(window.MessageUp()) << c.what;
    }
}

// The message goes on every panel, once in each area of it, over black: the caption, the text and
// the prompt on the window's own screens, the text alone in a host's window; a panel given new
// pixels while it is up shows it anew, as does one at a new density.
TEST(CanvasFormMessage, IsDrawnOnEveryPanelAndAnewOnNewPixels)
{
    for (const MessagePlace place : {MessagePlace::OwnScreens, MessagePlace::HostWindow}) {
        const bool own = place == MessagePlace::OwnScreens;
        SCOPED_TRACE(own ? "own screens" : "a host's window");
        ScreenlessWindow window(place);
        Canvas& first = window.AddPanel();
        window.ResizePanel(first, 400, 200);
        Canvas& second = window.AddPanel();
        window.ResizePanel(second, 300, 150);
        CanvasScreen& screen = window.OneScreen({{&first, 0, 0}, {&second, 400, 0}}, 700, 200);
        screen.SetBackColor(Rgb(0, 90, 0));
        screen.SetForeColor(Rgb(0, 255, 0));
        screen.TextOutA(5, 5, "#");
        window.steps = {[&](ScreenlessWindow& w) {
                            w.ResizePanel(second, 500, 260);
                            return true;
                        },
                        [&](ScreenlessWindow& w) {
                            w.SetPanelDensity(first, Density(2.0));
                            return false;
                        }};
        window.ShowMessage("No images found", "Sorvane");

        for (const Canvas* panel : {&first, &second}) {
            const Rect whole{0, 0, panel->Width(), panel->Height()};
            Canvas expected(FontFile());
            expected.SetDensity(panel->DisplayDensity());
            expected.Resize(whole.width, whole.height);
            DrawScreenMessage(expected,
                              own ? ScreenMessage{"No images found", "Sorvane", "[ OK ]"}
                                  : ScreenMessage{"No images found", "", ""},
                              whole);
            EXPECT_EQ(Snapshot(*panel), Snapshot(expected)) << panel->Width() << " x " << panel->Height();
            EXPECT_GT(LitIn(*panel, whole), 100);
        }
    }
}

// The screen message's layout at the densities desktops use, in one table worked out by hand from
// its measures: 14 points where the area is at least 640 logical pixels wide, else 7; a margin of a
// sixteenth of the width, 2 pixels at least; lines of at most 900 logical pixels. Each line is
// centred, and so is the block of the caption, a blank line, the text, a blank line and the prompt.
// Held against what the message screen draws: every lit pixel lies in a line's cell where the
// table puts it, and every line has some.
TEST(CanvasFormMessage, IsLaidOutAsTheTableSaysAtEveryDensity)
{
    struct Case {
        double scale;
        int width, height; // the panel, in its pixels
        float points;
        int margin;  // width / 16, at least 2
        int measure; // the narrower of width - 2 margins and 900 logical pixels
    };
    const Case cases[] = {
        {0.5, 960, 540, 14.0F, 60, 450},      // 1920 logical; 900 x 0.5
        {1.0, 1920, 1080, 14.0F, 120, 900},   // 1680 is wider than 900
        {1.25, 2400, 1350, 14.0F, 150, 1125}, // 900 x 1.25
        {1.5, 1200, 800, 14.0F, 75, 1050},    // 800 logical: 1200 - 150 is narrower than 1350
        {1.75, 1050, 700, 7.0F, 65, 920},     // 600 logical, a small screen; 1050 / 16 = 65.6
        {2.0, 1000, 600, 7.0F, 62, 876},      // 500 logical; 1000 - 124
        {1.0, 24, 1200, 7.0F, 2, 20},         // the least margin
    };
    const std::string text =
        "No images found, please create folder /home/someone/Pictures/depth/SorvaneBMP and "
        "place at least one stereographic grayscale image in 24 bit color bmp format. "
        "must be square ie.. 256X256 pixels";
    for (const Case& c : cases) {
        SCOPED_TRACE("scale " + std::to_string(c.scale) + ", " + std::to_string(c.width) + " x " +
                     std::to_string(c.height));
        ScreenlessWindow window;
        Canvas& panel = window.AddPanel();
        window.SetPanelDensity(panel, Density(c.scale));
        window.ResizePanel(panel, c.width, c.height);
        window.ShowMessage(text, "Sorvane");
        ASSERT_EQ(panel.FontSize(), c.points);

        // The caption's first line, as wide as the measure lets it be; the text in lines no wider
        // than the measure; the prompt whole.
        const MeasureText measure = [&](std::string_view piece) { return panel.TextWidth(piece); };
        const std::vector<std::string> text_lines = WrapText(text, measure, c.measure);
        std::vector<std::string> lines = {WrapText("Sorvane", measure, c.measure).front(), ""};
        lines.insert(lines.end(), text_lines.begin(), text_lines.end());
        lines.insert(lines.end(), {"", "[ OK ]"});
        for (const std::string& line : text_lines)
            EXPECT_LE(measure(line), std::max(c.measure, measure(line.substr(0, 1)))) << line;
        const int line_height = panel.LineHeight();
        const int top = std::max(0, (c.height - static_cast<int>(lines.size()) * line_height) / 2);
        std::vector<Rect> cells;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const int width = measure(lines[i]);
            cells.push_back({std::max(0, (c.width - width) / 2), top + static_cast<int>(i) * line_height,
                             width, line_height});
        }
        for (std::size_t i = 0; i < lines.size(); ++i) {
            if (!lines[i].empty()) {
                EXPECT_GT(LitIn(panel, cells[i]), 0) << "line " << i << ": " << lines[i];
            }
        }
        long outside = 0;
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x)
                outside += Lit(panel.PixelAt(x, y)) &&
                           std::none_of(cells.begin(), cells.end(),
                                        [&](const Rect& cell) { return cell.Contains(x, y); });
        EXPECT_EQ(outside, 0) << "lit pixels outside the lines' cells";
    }
}

} // namespace
} // namespace sorvane
