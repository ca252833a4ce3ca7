// Tests of the wall of canvases: a stamp lands on each canvas where the hand-worked table says, at
// the scales laptops use (1.25, 1.5, 1.75) as well as 1 and 2; the real rain drawn through a wall
// shows, on each canvas, exactly what one canvas over the whole area shows there at that canvas's
// scale; the canvases share one glyph cache; canvases added later take the device context in
// force; a removed canvas gets nothing more.
#include "CanvasPixels.h"
#include "TempFolder.h"
#include "app/Main.h"
#include "depth/DepthMap.h"
#include "platform/canvas/CanvasWall.h"
#include "platform/canvas/GlyphCache.h"
#include "platform/memory/MemoryForm.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace sorvane {
namespace {

using testing::FontFile;
using testing::Snapshot;

// A wall with no screen, as the Wayland window is one with screens.
class TestWall : public CanvasWallForm {
  public:
    TestWall() : CanvasWallForm(FontFile()) {}
    void Show() override {}
    void Maximize() override {}
    void DoEvents() override {}
};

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

class CanvasWallTest : public ::testing::Test {
  protected:
    void SetUp() override { WriteSampleImages(images_.String()); }
    std::string Images() const { return images_.String(); }

  private:
    testing::TempFolder images_{"sorvane-wall"};
};

// Compares a canvas of the wall with the same part of a whole-area canvas at its scale.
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

// A stamp at a logical place lands on a canvas at its position relative to the canvas's place,
// times the canvas's scale, rounded to the nearest pixel with halves away from zero: worked out by
// hand here, and compared with the same glyph drawn straight onto a canvas at that place. A canvas
// at 1x at the wall's origin shows its part beside it.
TEST(CanvasWall, StampsLandWhereTheTableSaysOnEachCanvas)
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
        Canvas& left = wall.AddCanvas();
        left.Resize(150, 60);
        Canvas& canvas = wall.AddCanvas();
        canvas.SetDensity(Density(c.scale));
        canvas.Resize(90, 60);
        wall.Place(canvas, c.panel_x, c.panel_y);
        wall.SetArea(400, 100);
        wall.SetForeColor(Rgb(0, 255, 0));
        wall.SetFontSize(8.0F);
        EXPECT_TRUE(wall.TextOutA(c.x, c.y, "#"));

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

// One glyph cache serves every canvas of the wall: two screens at the same scale draw with the
// same sizes, rendered once.
TEST(CanvasWall, CanvasesShareOneGlyphCache)
{
    TestWall wall;
    Canvas& first = wall.AddCanvas();
    Canvas& second = wall.AddCanvas();
    EXPECT_EQ(&first.Glyphs(), &second.Glyphs());
    first.SetDensity(Density(1.5));
    second.SetDensity(Density(1.5));
    wall.SetFontSize(8.0F);
    const SizeCache& size = first.Glyphs().Size(Density(1.5).FontSize26_6(8.0));
    EXPECT_EQ(first.LineHeight(), size.ascender - size.descender);
    EXPECT_EQ(second.LineHeight(), size.ascender - size.descender);
}

TEST_F(CanvasWallTest, EachCanvasShowsItsPartOfTheOneRainAtItsOwnScale)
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
        for (const PanelCase& panel : panels) {
            Canvas& canvas = wall.AddCanvas();
            canvas.SetDensity(Density(panel.scale));
            canvas.Resize(static_cast<int>(panel.width * panel.scale),
                          static_cast<int>(panel.height * panel.scale));
            wall.Place(canvas, panel.x, panel.y);
            canvases.push_back(&canvas);
        }
        wall.SetArea(AreaWidth, AreaHeight);
        EXPECT_EQ(wall.Width(), AreaWidth * TwipsPerPixel);
        EXPECT_EQ(wall.Height(), AreaHeight * TwipsPerPixel);
        RunRainOn(wall, Images(), Frames);
        for (std::size_t i = 0; i < panels.size(); ++i) {
            const PanelCase& panel = panels[i];
            const std::string what = "canvas " + std::to_string(i) + " at " + std::to_string(panel.x) + "," +
                                     std::to_string(panel.y) + " scale " + std::to_string(panel.scale);
            const Canvas& whole = panel.scale == 1.0 ? whole_1x.canvas() : whole_2x.canvas();
            ExpectSamePart(*canvases[i], whole, static_cast<int>(panel.x * panel.scale),
                           static_cast<int>(panel.y * panel.scale), what.c_str());
        }
    }
}

TEST_F(CanvasWallTest, ACanvasAddedLaterTakesTheStateInForceAndARemovedOneGetsNothing)
{
    TestWall wall;
    Canvas& first = wall.AddCanvas();
    first.Resize(100, 40);
    wall.SetBackColor(Rgb(0, 0, 90));
    wall.SetForeColor(Rgb(0, 200, 0));
    wall.SetFontSize(20.0F);
    ASSERT_TRUE(wall.SetBkMode(Opaque));
    EXPECT_FALSE(wall.SetBkMode(13));

    Canvas& added = wall.AddCanvas();
    added.Resize(100, 40);
    wall.Place(added, 100, 0);
    EXPECT_EQ(added.PixelAt(50, 20), 0x00005AU) << "the background in force";
    EXPECT_EQ(added.BkMode(), Opaque);
    EXPECT_FLOAT_EQ(added.FontSize(), 20.0F);

    // The same text on each, at its own place: the same pixels, so the same colour, size and mode.
    wall.TextOutA(10, 5, "W");
    wall.TextOutA(110, 5, "W");
    long green = 0;
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 100; ++x) {
            ASSERT_EQ(first.PixelAt(x, y), added.PixelAt(x, y)) << x << "," << y;
            green += first.PixelAt(x, y) == 0x00C800U;
        }
    }
    EXPECT_GT(green, 20);

    wall.RemoveCanvas(added);
    EXPECT_EQ(wall.CanvasCount(), 1U);
    wall.SetBackColor(Rgb(0, 0, 0));
    EXPECT_EQ(first.PixelAt(50, 20), 0U);
}

} // namespace
} // namespace sorvane
