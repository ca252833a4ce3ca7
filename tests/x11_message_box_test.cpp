// The X11 message box apart from X: its measures at the densities desktops use, worked out by hand
// (the nearest pixel, halves away from zero), and its picture on a canvas in memory: frame, face,
// button, text only where its lines go, and every drawn area reported as changed.
#include "platform/x11/MessageBoxLayout.h"

#include "RectPrinting.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace sorvane {
namespace {

// A text laid out as a font would: a given number of lines of a given height, the widest as given
// or as wide as the width asked for, whichever is less. Keeps the width asked for.
struct FakeText {
    int lines = 0;
    int widest = 0;
    int line_height = 0;
    int asked = -1;

    LayOutBoxText Layout()
    {
        return [this](int width) {
            asked = width;
            MessageLines laid_out;
            laid_out.lines.assign(static_cast<std::size_t>(lines), "text");
            laid_out.widest = std::min(widest, width);
            laid_out.line_height = line_height;
            return laid_out;
        };
    }
};

struct Expected {
    double scale;
    int line_height; // the fake font's
    int asked;       // the text's width handed to the layout
    Rect place;
    int shown_lines;
    Rect button;
    int padding, frame, button_frame;
};

void ExpectLayout(const Expected& e, const MessageBoxLayout& layout, int asked)
{
    const std::string at = "at scale " + std::to_string(e.scale);
    EXPECT_EQ(asked, e.asked) << at;
    EXPECT_EQ(layout.place, e.place) << at;
    EXPECT_EQ(layout.shown_lines, e.shown_lines) << at;
    EXPECT_EQ(layout.button, e.button) << at;
    EXPECT_EQ(layout.padding, e.padding) << at;
    EXPECT_EQ(layout.frame, e.frame) << at;
    EXPECT_EQ(layout.button_frame, e.button_frame) << at;
}

// The logical measures: padding 20, text at most 560 wide, 40 from the monitor's edges, the button
// 88 x 26 with 18 above it and 15 below, frames of 1 and 2. Physical at each scale:
//   scale  padding widest margin button  gap bottom frame button-frame
//   0.5       10    280     20  44x13     9   8 (7.5)   1 (0.5)  1
//   1         20    560     40  88x26    18  15         1        2
//   1.25      25    700     50 110x33    23  19         1        3 (2.5)
//                                 (32.5) (22.5) (18.75)
//   1.5       30    840     60 132x39    27  23 (22.5)  2 (1.5)  3
//   1.75      35    980     70 154x46    32  26         2        4 (3.5)
//                                 (45.5) (31.5) (26.25)
//   2         40   1120     80 176x52    36  30         2        4
// fixed height = padding + gap + button + bottom: 40, 79, 100, 119, 139, 158.

TEST(MessageBoxLayout, AThreeLineMessageOnTheSecondMonitor)
{
    // 1280 x 720 to the right of a 1920-wide one. Text width: the widest, or the monitor less
    // margins and padding (1280 - 2 (margin + padding): 1220, 1160, 1130, 1100, 1070, 1040).
    // Lines fill it. Width: text + 2 padding. Height: fixed + 3 lines. Centred: x = 1920 +
    // (1280 - width) / 2, y = (720 - height) / 2. Button centred, its bottom at height - bottom.
    const Rect monitor{1920, 0, 1280, 720};
    const Expected cases[] = {
        // 280 + 20 = 300 wide; 40 + 3 x 8 = 64 high; button at (300 - 44) / 2, 64 - 8 - 13.
        {0.5, 8, 280, {2410, 328, 300, 64}, 3, {128, 43, 44, 13}, 10, 1, 1},
        // 600 x (79 + 45 = 124); button (600 - 88) / 2, 124 - 15 - 26.
        {1.0, 15, 560, {2260, 298, 600, 124}, 3, {256, 83, 88, 26}, 20, 1, 2},
        // 750 x (100 + 57 = 157); y = 563 / 2 = 281; button (750 - 110) / 2, 157 - 19 - 33.
        {1.25, 19, 700, {2185, 281, 750, 157}, 3, {320, 105, 110, 33}, 25, 1, 3},
        // 900 x (119 + 69 = 188); button (900 - 132) / 2, 188 - 23 - 39.
        {1.5, 23, 840, {2110, 266, 900, 188}, 3, {384, 126, 132, 39}, 30, 2, 3},
        // 1050 x (139 + 78 = 217); y = 503 / 2 = 251; button (1050 - 154) / 2, 217 - 26 - 46.
        {1.75, 26, 980, {2035, 251, 1050, 217}, 3, {448, 145, 154, 46}, 35, 2, 4},
        // The monitor limits the text: 1040 + 80 = 1120 x (158 + 90 = 248).
        {2.0, 30, 1040, {2000, 236, 1120, 248}, 3, {472, 166, 176, 52}, 40, 2, 4},
    };
    for (const Expected& e : cases) {
        FakeText text{3, 5000, e.line_height};
        const MessageBoxLayout layout = LayOutMessageBox(text.Layout(), monitor, Density(e.scale));
        ExpectLayout(e, layout, text.asked);
    }
}

TEST(MessageBoxLayout, ALongMessageOfShortLinesIsCutToTheMonitor)
{
    // 100 lines 40 px wide on an 800 x 600 monitor: as wide as the button and its padding; as many
    // lines as fit in 600 - 2 margin - fixed (520 / 8 = 65, 441 / 15 = 29, 400 / 19 = 21,
    // 361 / 23 = 15, 321 / 26 = 12, 282 / 30 = 9). Text width asked: 800 - 2 (margin + padding)
    // = 740, 680, 650, 620, 590, 560, at most the widest.
    const Rect monitor{0, 0, 800, 600};
    const Expected cases[] = {
        // 44 + 20 = 64 x (40 + 65 x 8 = 560).
        {0.5, 8, 280, {368, 20, 64, 560}, 65, {10, 539, 44, 13}, 10, 1, 1},
        // 128 x (79 + 29 x 15 = 514); y = 86 / 2 = 43.
        {1.0, 15, 560, {336, 43, 128, 514}, 29, {20, 473, 88, 26}, 20, 1, 2},
        // 160 x (100 + 21 x 19 = 499); y = 101 / 2 = 50.
        {1.25, 19, 650, {320, 50, 160, 499}, 21, {25, 447, 110, 33}, 25, 1, 3},
        // 192 x (119 + 15 x 23 = 464).
        {1.5, 23, 620, {304, 68, 192, 464}, 15, {30, 402, 132, 39}, 30, 2, 3},
        // 224 x (139 + 12 x 26 = 451); y = 149 / 2 = 74.
        {1.75, 26, 590, {288, 74, 224, 451}, 12, {35, 379, 154, 46}, 35, 2, 4},
        // 256 x (158 + 9 x 30 = 428).
        {2.0, 30, 560, {272, 86, 256, 428}, 9, {40, 346, 176, 52}, 40, 2, 4},
    };
    for (const Expected& e : cases) {
        FakeText text{100, 40, e.line_height};
        const MessageBoxLayout layout = LayOutMessageBox(text.Layout(), monitor, Density(e.scale));
        ExpectLayout(e, layout, text.asked);
        EXPECT_EQ(layout.text.lines.size(), 100U) << "every line kept, " << e.scale;
    }
}

TEST(MessageBoxLayout, OnAMonitorTooSmallForItTheBoxStillHoldsTheButtonAndALine)
{
    // 200 - 2 (40 + 20) = 80 is less than the button: the text gets the button's width, and
    // 150 - 80 - 79 leaves room for no line, so one is shown; the box starts at the monitor's
    // corner rather than before it.
    FakeText text{4, 5000, 15};
    const MessageBoxLayout layout = LayOutMessageBox(text.Layout(), {10, 20, 200, 150}, Density(1.0));
    EXPECT_EQ(text.asked, 88);
    EXPECT_EQ(layout.shown_lines, 1);
    EXPECT_EQ(layout.place, (Rect{10 + 36, 20 + 28, 128, 94}));
    const MessageBoxLayout tiny = LayOutMessageBox(text.Layout(), {10, 20, 100, 50}, Density(1.0));
    EXPECT_EQ(tiny.place.x, 10);
    EXPECT_EQ(tiny.place.y, 20);
}

// The picture: drawn with the real font at 1.5, where frames are 2 and 3 pixels.
class MessageBoxPicture : public ::testing::Test {
  protected:
    static std::string Font()
    {
        static const std::string file = FindRainFontFile();
        return file;
    }

    Colour ColourAt(int x, int y) const
    {
        const std::uint32_t pixel = canvas.PixelAt(x, y);
        return Rgb(static_cast<int>((pixel >> 16) & 0xFF), static_cast<int>((pixel >> 8) & 0xFF),
                   static_cast<int>(pixel & 0xFF));
    }
    // Pixels of text ink (dark) inside and outside an area.
    long InkIn(const Rect& area) const
    {
        long ink = 0;
        for (int y = area.y; y < area.Bottom(); ++y)
            for (int x = area.x; x < area.Right(); ++x) {
                // Gray and darker than the frame: black text on the face, blended at its edges.
                const Colour colour = ColourAt(x, y);
                ink += RedOf(colour) == GreenOf(colour) && GreenOf(colour) == BlueOf(colour) &&
                       RedOf(colour) < 128;
            }
        return ink;
    }

    void Draw(ButtonState button)
    {
        canvas.SetDensity(Density(1.5));
        layout = LayOutMessageBox(CanvasBoxText(canvas, message), {0, 0, 1920, 1080}, Density(1.5));
        canvas.Resize(layout.place.width, layout.place.height);
        canvas.TakeChanges();
        DrawMessageBox(canvas, layout, button);
    }

    Canvas canvas{Font()};
    std::string message = "No images found, please create folder /home/someone/Pictures/depth images/"
                          "SorvaneBMP and place some 256 colour grayscale bitmaps in it. Each of them "
                          "shapes the rain for a while before the next one is picked.";
    MessageBoxLayout layout;
};

TEST_F(MessageBoxPicture, FrameFaceAndButtonInTheirColours)
{
    Draw(ButtonState::Up);
    const int width = layout.place.width, height = layout.place.height;
    ASSERT_GE(layout.text.lines.size(), 1U);
    const Colour frame = Rgb(160, 160, 160), face = Rgb(240, 240, 240);
    for (const auto& [x, y] :
         {std::pair{0, 0}, {1, 1}, {width - 1, height - 1}, {width - 2, 5}, {5, height - 2}})
        EXPECT_EQ(ColourAt(x, y), frame) << x << "," << y;
    EXPECT_EQ(ColourAt(2, 2), face);
    EXPECT_EQ(ColourAt(width - 3, height - 3), face);

    const Rect& button = layout.button;
    const Colour accent = Rgb(0, 120, 215);
    EXPECT_EQ(ColourAt(button.x, button.y), accent);
    EXPECT_EQ(ColourAt(button.x + 2, button.y + 2), accent);
    EXPECT_EQ(ColourAt(static_cast<int>(button.Right()) - 1, static_cast<int>(button.Bottom()) - 1), accent);
    EXPECT_EQ(ColourAt(button.x + 3, button.y + 3), Rgb(225, 225, 225));
    EXPECT_EQ(ColourAt(button.x - 1, button.y - 1), face);

    Draw(ButtonState::Pressed);
    EXPECT_EQ(ColourAt(button.x + 3, button.y + 3), Rgb(204, 228, 247));
    EXPECT_EQ(ColourAt(button.x + 2, button.y + 2), accent);
}

TEST_F(MessageBoxPicture, TextOnlyInsideTheLinesAndTheButton)
{
    Draw(ButtonState::Up);
    const int lines = layout.shown_lines, line_height = layout.text.line_height;
    ASSERT_GE(lines, 2) << "the message wraps at the box's width";
    for (int line = 0; line < lines; ++line)
        EXPECT_GT(
            InkIn({layout.padding, layout.padding + line * line_height, layout.text.widest, line_height}), 20)
            << "line " << line;
    const long all = InkIn({0, 0, layout.place.width, layout.place.height});
    const long in_lines = InkIn({layout.padding, layout.padding, layout.text.widest, lines * line_height});
    const long in_button = InkIn(layout.button);
    EXPECT_GT(in_button, 20) << "the OK label";
    EXPECT_EQ(all, in_lines + in_button) << "no ink outside the lines and the button";
}

TEST_F(MessageBoxPicture, EverythingDrawnIsReportedChanged)
{
    Draw(ButtonState::Up);
    const std::vector<Rect> changed = canvas.TakeChanges();
    EXPECT_EQ(BoundsOf(changed), (Rect{0, 0, layout.place.width, layout.place.height}));
    long area = 0;
    for (const Rect& rect : changed)
        area += static_cast<long>(rect.width) * rect.height;
    EXPECT_EQ(area, static_cast<long>(layout.place.width) * layout.place.height) << "the whole box";
}

} // namespace
} // namespace sorvane
