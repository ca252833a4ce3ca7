// The one density rule where the canvas back ends draw by it: the window's size in twips, the
// place of every stamp, the font sizes and the screen message's size, at the scales laptops use
// (1.25, 1.5, 1.75) and 0.5, as well as 1 and 2. The expected pixels are worked out by hand.
#include "platform/canvas/MessageText.h"
#include "platform/memory/MemoryForm.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace sorvane {
namespace {

const std::string& FontFile()
{
    static const std::string file = FindRainFontFile();
    return file;
}

bool SamePixels(const Canvas& a, const Canvas& b)
{
    if (a.Width() != b.Width() || a.Height() != b.Height())
        return false;
    for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x)
            if (a.PixelAt(x, y) != b.PixelAt(x, y))
                return false;
    return true;
}

// A window of w x h pixels reports its logical size in twips, and a stamp at a logical position
// lands where the table says, in the window's own pixels.
TEST(CanvasFormDensity, SizeInTwipsAndStampPositionsFollowTheRule)
{
    struct Case {
        double scale;
        int width, height;          // the window, in its pixels
        int logical_w, logical_h;   // what the rain lays itself out on
        int x, y;                   // a stamp's logical position
        int physical_x, physical_y; // where it is drawn
    };
    const Case cases[] = {
        {1.0, 333, 200, 333, 200, 7, 3, 7, 3},     {2.0, 333, 201, 167, 101, 7, 3, 14, 6},
        {0.5, 333, 201, 666, 402, 7, 3, 4, 2},     {1.25, 333, 201, 266, 161, 7, 3, 9, 4},
        {1.5, 333, 201, 222, 134, 7, 3, 11, 5},    {1.75, 333, 201, 190, 115, 7, 3, 12, 5},
        {1.5, 333, 201, 222, 134, -3, 40, -5, 60}, {1.75, 333, 201, 190, 115, 2, -2, 4, -4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("scale " + std::to_string(c.scale) + " at " + std::to_string(c.x) + "," +
                     std::to_string(c.y));
        MemoryForm form(c.width, c.height, FontFile());
        form.SetDensity(Density(c.scale));
        EXPECT_EQ(form.Width(), static_cast<float>(c.logical_w * TwipsPerPixel));
        EXPECT_EQ(form.Height(), static_cast<float>(c.logical_h * TwipsPerPixel));

        // The same glyph drawn straight onto a canvas at the expected place.
        Canvas expected(FontFile());
        expected.Resize(c.width, c.height);
        expected.SetDensity(Density(c.scale));
        form.SetForeColor(Rgb(0, 255, 0));
        expected.SetTextColour(Rgb(0, 255, 0));
        form.SetFontSize(8.0F);
        expected.SetFontSize(8.0F);
        form.TextOutA(c.x, c.y, "#");
        expected.TextOut(c.physical_x, c.physical_y, "#");
        EXPECT_TRUE(SamePixels(form.canvas(), expected));
    }
}

// A font size in points is drawn at the display's dpi: the cell at a scale is the cell of the
// standard density at the points times the scale.
TEST(CanvasFormDensity, FontsAreDrawnAtTheDisplaysDpi)
{
    Canvas standard(FontFile());
    for (double scale : {0.5, 1.0, 1.25, 1.5, 1.75, 2.0}) {
        Canvas scaled(FontFile());
        scaled.SetDensity(Density(scale));
        for (float points : {4.015625F, 6.75F, 8.0F}) {
            scaled.SetFontSize(points);
            standard.SetFontSize(static_cast<float>(points * scale));
            EXPECT_EQ(scaled.LineHeight(), standard.LineHeight()) << points << " points at " << scale;
            EXPECT_EQ(scaled.TextWidth("W#8"), standard.TextWidth("W#8")) << points << " points at " << scale;
        }
    }
}

// A screen message is large on a screen at least 640 logical pixels wide and small below that (a
// preview): the width is taken in logical pixels, rounded as everywhere else.
TEST(ScreenMessageDensity, TheSmallScreenTestIsInLogicalPixels)
{
    struct Case {
        double scale;
        int width; // the area, in its pixels
        bool large;
    };
    const Case cases[] =
        {
            {1.0, 640, true},  {1.0, 639, false}, {2.0, 1280, true},  {2.0, 1278, false},
            {0.5, 320, true},  {0.5, 319, false}, {1.25, 800, true},  {1.25, 799, false},
            {1.5, 960, true},  {1.5, 959, false}, {1.75, 1120, true}, {1.75, 1119, false},
            {2.0, 1279, true}, // 639.5 logical pixels: halves round away from zero
        };
    Canvas canvas(FontFile());
    canvas.Resize(64, 64);
    for (const Case& c : cases) {
        canvas.SetDensity(Density(c.scale));
        DrawScreenMessage(canvas, ScreenMessage{"No images found", "", ""}, Rect{0, 0, c.width, 64});
        EXPECT_EQ(canvas.FontSize() > 10.0F, c.large) << c.width << " pixels at " << c.scale;
    }
}

} // namespace
} // namespace sorvane
