// Tests of the software device context: text drawing, background modes, clipping, the record of
// changed areas, resizing, and the font lookup.
#include "TempFolder.h"
#include "platform/canvas/Canvas.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace sorvane {
namespace {

constexpr std::uint32_t Green = 0x0000FF00;
constexpr std::uint32_t Black = 0x00000000;

const std::string& FontFile()
{
    static const std::string file = FindRainFontFile();
    return file;
}

struct Bounds {
    int left = INT_MAX;
    int top = INT_MAX;
    int right = INT_MIN;  // exclusive
    int bottom = INT_MIN; // exclusive
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
};

Bounds BoundsOfPixelsNot(const std::vector<std::uint32_t>& pixels, int width, std::uint32_t value)
{
    Bounds bounds;
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        if (pixels[i] != value) {
            const int x = static_cast<int>(i % width);
            const int y = static_cast<int>(i / width);
            bounds.left = std::min(bounds.left, x);
            bounds.top = std::min(bounds.top, y);
            bounds.right = std::max(bounds.right, x + 1);
            bounds.bottom = std::max(bounds.bottom, y + 1);
        }
    }
    return bounds;
}

// Where the canvas holds anything but black, and how many such pixels, leaving out the rows from
// skip_top up to skip_bottom.
Bounds LitBounds(const Canvas& canvas, long* count = nullptr, int skip_top = 0, int skip_bottom = 0)
{
    Bounds bounds;
    long lit = 0;
    for (int y = 0; y < canvas.Height(); ++y) {
        if (y >= skip_top && y < skip_bottom) {
            continue;
        }
        const auto* row =
            reinterpret_cast<const std::uint32_t*>(reinterpret_cast<const unsigned char*>(canvas.Pixels()) +
                                                   static_cast<long>(y) * canvas.PitchBytes());
        for (int x = 0; x < canvas.Width(); ++x) {
            if (row[x] != Black) {
                ++lit;
                bounds.left = std::min(bounds.left, x);
                bounds.top = std::min(bounds.top, y);
                bounds.right = std::max(bounds.right, x + 1);
                bounds.bottom = std::max(bounds.bottom, y + 1);
            }
        }
    }
    if (count != nullptr) {
        *count = lit;
    }
    return bounds;
}

std::vector<std::uint32_t> Snapshot(const Canvas& canvas)
{
    std::vector<std::uint32_t> pixels;
    for (int y = 0; y < canvas.Height(); ++y) {
        for (int x = 0; x < canvas.Width(); ++x) {
            pixels.push_back(canvas.PixelAt(x, y));
        }
    }
    return pixels;
}

// The cell an opaque black "##" wipes out of a green area drawn at (x, y).
Bounds OpaqueCell(float points, int x, int y, std::vector<std::uint32_t>* after = nullptr)
{
    constexpr int width = 120;
    constexpr int height = 80;
    std::vector<std::uint32_t> pixels(width * height, Green);
    Canvas canvas(FontFile());
    canvas.AttachPixels(pixels.data(), width, height, width * 4);
    canvas.SetFontSize(points);
    EXPECT_TRUE(canvas.SetBkMode(Opaque));
    EXPECT_TRUE(canvas.TextOut(x, y, "##"));
    if (after != nullptr) {
        *after = pixels;
    }
    return BoundsOfPixelsNot(pixels, width, Green);
}

TEST(CanvasTest, StartsBlackTransparentAtSmallSize)
{
    Canvas canvas(FontFile());
    EXPECT_EQ(canvas.BkMode(), Transparent);
    EXPECT_EQ(canvas.Background(), Rgb(0, 0, 0));
    EXPECT_FLOAT_EQ(canvas.FontSize(), 6.75F);
    EXPECT_EQ(canvas.Width(), 0);
    EXPECT_TRUE(canvas.TextOut(0, 0, "A"));
}

TEST(CanvasTest, TextDrawsInTextColourInsideItsCell)
{
    Canvas canvas(FontFile());
    canvas.Resize(120, 80);
    canvas.SetTextColour(Rgb(0x20, 0x80, 0xF0));
    ASSERT_TRUE(canvas.TextOut(30, 20, "M"));

    const std::vector<std::uint32_t> pixels = Snapshot(canvas);
    const Bounds ink = BoundsOfPixelsNot(pixels, canvas.Width(), Black);
    EXPECT_NE(std::count(pixels.begin(), pixels.end(), 0x002080F0U), 0);
    EXPECT_GE(ink.left, 30);
    EXPECT_GE(ink.top, 20);
    EXPECT_LT(ink.right, 30 + 16);
    EXPECT_LT(ink.bottom, 20 + 16);
}

TEST(CanvasTest, OpaqueModeFillsTheCellFirst)
{
    std::vector<std::uint32_t> after;
    const Bounds cell = OpaqueCell(6.75F, 10, 7, &after);
    EXPECT_EQ(cell.left, 10);
    EXPECT_EQ(cell.top, 7);
    EXPECT_GE(cell.Height(), 8);
    EXPECT_LE(cell.Height(), 14);
    EXPECT_GE(cell.Width(), 8);
    for (int y = cell.top; y < cell.bottom; ++y) {
        for (int x = cell.left; x < cell.right; ++x) {
            EXPECT_EQ(after[y * 120 + x], Black) << "at " << x << ", " << y;
        }
    }
}

// A back end lays out text of its own (a message) with these measures: they are the cell that
// TextOut fills, at any size.
TEST(CanvasTest, TextWidthAndLineHeightAreTheOpaqueCell)
{
    constexpr int width = 400;
    constexpr int height = 60;
    for (const float points : {6.75F, 12.0F}) {
        for (const std::string text : {"##", "OK", "No images found, please"}) {
            std::vector<std::uint32_t> pixels(width * height, Green);
            Canvas canvas(FontFile());
            canvas.AttachPixels(pixels.data(), width, height, width * 4);
            canvas.SetFontSize(points);
            canvas.SetBkMode(Opaque);
            // Ink in the colour of the surroundings: only the cell's fill differs from them.
            canvas.SetTextColour(Rgb(0, 255, 0));
            canvas.TextOut(5, 5, text);
            const Bounds cell = BoundsOfPixelsNot(pixels, width, Green);
            EXPECT_EQ(cell.Width(), canvas.TextWidth(text)) << text << " at " << points;
            EXPECT_EQ(cell.Height(), canvas.LineHeight()) << text << " at " << points;
        }
    }
}

TEST(CanvasTest, TransparentModeLeavesTheSurroundings)
{
    const Bounds cell = OpaqueCell(6.75F, 10, 7);
    std::vector<std::uint32_t> pixels(120 * 80, Green);
    Canvas canvas(FontFile());
    canvas.AttachPixels(pixels.data(), 120, 80, 120 * 4);
    canvas.SetTextColour(Rgb(255, 255, 255));
    ASSERT_TRUE(canvas.TextOut(10, 7, "##"));

    const Bounds ink = BoundsOfPixelsNot(pixels, 120, Green);
    EXPECT_GE(ink.left, cell.left);
    EXPECT_GE(ink.top, cell.top);
    EXPECT_LE(ink.right, cell.right);
    EXPECT_LE(ink.bottom, cell.bottom);
    EXPECT_NE(std::count(pixels.begin(), pixels.end(), 0x00FFFFFFU), 0);
    const auto inside = static_cast<long>(cell.Width()) * cell.Height();
    const long untouched = std::count(pixels.begin(), pixels.end(), Green);
    EXPECT_GT(untouched, 120 * 80 - inside); // some of the cell is still green
}

TEST(CanvasTest, RefusedModeChangesNothing)
{
    Canvas canvas(FontFile());
    EXPECT_TRUE(canvas.SetBkMode(Opaque));
    EXPECT_FALSE(canvas.SetBkMode(13));
    EXPECT_FALSE(canvas.SetBkMode(0));
    EXPECT_EQ(canvas.BkMode(), Opaque);
    canvas.SetTextColour(Rgb(1, 2, 3));
    canvas.SetFontSize(5.0F);
    canvas.SetBackground(Rgb(4, 5, 6));
    EXPECT_EQ(canvas.BkMode(), Opaque);
    EXPECT_TRUE(canvas.SetBkMode(Transparent));
    EXPECT_EQ(canvas.BkMode(), Transparent);
}

TEST(CanvasTest, BackgroundFillsEverythingAndMarksItAllChanged)
{
    Canvas canvas(FontFile());
    canvas.Resize(150, 70);
    canvas.SetTextColour(Rgb(255, 255, 255));
    canvas.TextOut(5, 5, "Sorvane");
    canvas.TakeDirty();

    canvas.SetBackground(Rgb(0x01, 0x02, 0x03));
    const std::vector<std::uint32_t> pixels = Snapshot(canvas);
    EXPECT_EQ(std::count(pixels.begin(), pixels.end(), 0x00010203U), 150 * 70);
    EXPECT_EQ(canvas.Background(), Rgb(0x01, 0x02, 0x03));

    long covered = 0;
    for (const Rect& rect : canvas.TakeDirty()) {
        covered += static_cast<long>(rect.width) * rect.height;
    }
    EXPECT_EQ(covered, 150 * 70);
    EXPECT_TRUE(canvas.TakeDirty().empty());
}

// A box of the program's own is drawn with fills and frames: they paint only their rectangle,
// clipped to the canvas, and report just that much as changed (a window shows nothing else).
TEST(CanvasTest, FillsAndFramesPaintTheirRectangleAndReportItChanged)
{
    Canvas canvas(FontFile());
    canvas.Resize(64, 48);
    canvas.TakeDirty();
    canvas.FillRect({16, 16, 16, 16}, Rgb(0, 0, 255));
    EXPECT_EQ(canvas.TakeDirty(), (std::vector<Rect>{{16, 16, 16, 16}}));
    EXPECT_EQ(LitBounds(canvas).left, 16);
    EXPECT_EQ(LitBounds(canvas).right, 32);
    EXPECT_EQ(canvas.PixelAt(20, 20), 0x0000FFU);

    canvas.FillRect({-8, 40, 100, 100}, Rgb(255, 0, 0)); // clipped at the edges
    EXPECT_EQ(canvas.PixelAt(0, 47), 0xFF0000U);
    EXPECT_EQ(canvas.PixelAt(63, 40), 0xFF0000U);
    EXPECT_EQ(canvas.PixelAt(63, 39), Black);
    EXPECT_EQ(canvas.TakeDirty(), (std::vector<Rect>{{0, 32, 64, 16}}));

    canvas.SetBackground(Rgb(0, 0, 0));
    canvas.TakeDirty();
    canvas.FrameRect({2, 2, 12, 10}, 2, Rgb(0, 255, 0));
    long lit = 0;
    const Bounds framed = LitBounds(canvas, &lit);
    EXPECT_EQ(lit, 12 * 10 - 8 * 6);
    EXPECT_EQ(framed.left, 2);
    EXPECT_EQ(framed.bottom, 12);
    EXPECT_EQ(canvas.PixelAt(4, 4), Black);
    EXPECT_EQ(canvas.TakeDirty(), (std::vector<Rect>{{0, 0, 16, 16}}));
    canvas.FillRect({5, 5, 0, 9}, Rgb(0, 255, 0));
    EXPECT_TRUE(canvas.TakeDirty().empty());
}

TEST(CanvasTest, BiggerSizeMakesTallerCell)
{
    const Bounds smallest = OpaqueCell(4.015625F, 0, 0);
    const Bounds small = OpaqueCell(6.75F, 0, 0);
    const Bounds large = OpaqueCell(8.0F, 0, 0);
    const Bounds huge = OpaqueCell(20.0F, 0, 0);
    EXPECT_LT(smallest.Height(), small.Height());
    EXPECT_LT(small.Height(), large.Height());
    EXPECT_LT(large.Height(), huge.Height());
    EXPECT_LT(large.Width(), huge.Width());
}

TEST(CanvasTest, TextFarOffTheCanvasIsClipped)
{
    constexpr int width = 64;
    constexpr int height = 48;
    constexpr int pitch = width + 7;
    constexpr std::uint32_t Guard = 0x00ABCDEF;
    std::vector<std::uint32_t> memory(pitch * (height + 2), Guard);
    Canvas canvas(FontFile());
    canvas.AttachPixels(memory.data() + pitch, width, height, pitch * 4);
    canvas.SetBackground(Rgb(0, 0, 255));
    canvas.SetTextColour(Rgb(255, 255, 255));
    canvas.SetFontSize(20.0F);
    canvas.TextOut(-3, -3, "##");
    bool corner_inked = false;
    for (int y = 0; y < 12; ++y) {
        for (int x = 0; x < 12; ++x) {
            corner_inked = corner_inked || canvas.PixelAt(x, y) != 0x000000FFU;
        }
    }
    EXPECT_TRUE(corner_inked) << "text at (-3, -3) reaches the corner";
    canvas.SetBkMode(Opaque);

    std::string every_byte;
    for (int byte = 32; byte < 256; ++byte) {
        every_byte.push_back(static_cast<char>(byte));
    }
    const int places[][2] = {{-242, 10},     {10, 3000},         {-3, -3},           {60, 44},
                             {-5000, -5000}, {INT_MAX, INT_MAX}, {INT_MIN, INT_MIN}, {30, -8}};
    for (const float points : {4.015625F, 8.0F, 72.0F}) {
        canvas.SetFontSize(points);
        for (const auto& place : places) {
            EXPECT_TRUE(canvas.TextOut(place[0], place[1], every_byte));
        }
    }
    for (int y = 0; y < height + 2; ++y) {
        for (int x = 0; x < pitch; ++x) {
            const bool outside = y == 0 || y == height + 1 || x >= width;
            if (outside) {
                ASSERT_EQ(memory[y * pitch + x], Guard) << "at " << x << ", " << y - 1;
            }
        }
    }
}

TEST(CanvasTest, ChangedAreasCoverAGlyphAndAreTakenOnce)
{
    Canvas canvas(FontFile());
    canvas.Resize(300, 200);
    canvas.TakeDirty();
    EXPECT_TRUE(canvas.TakeDirty().empty());

    canvas.SetTextColour(Rgb(255, 255, 255));
    canvas.SetFontSize(20.0F);
    canvas.TextOut(58, 120, "W");
    const std::vector<std::uint32_t> pixels = Snapshot(canvas);
    const std::vector<Rect> rects = canvas.TakeDirty();
    ASSERT_FALSE(rects.empty());

    long area = 0;
    for (const Rect& rect : rects) {
        EXPECT_GE(rect.x, 0);
        EXPECT_GE(rect.y, 0);
        EXPECT_LE(rect.x + rect.width, 300);
        EXPECT_LE(rect.y + rect.height, 200);
        area += static_cast<long>(rect.width) * rect.height;
    }
    EXPECT_LE(area, 4 * 64 * 64);
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 300; ++x) {
            if (pixels[y * 300 + x] == Black) {
                continue;
            }
            const bool covered = std::any_of(rects.begin(), rects.end(), [&](const Rect& r) {
                return x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height;
            });
            ASSERT_TRUE(covered) << "changed pixel " << x << ", " << y << " is not reported";
        }
    }
    EXPECT_TRUE(canvas.TakeDirty().empty());

    canvas.MarkAllDirty();
    const std::vector<Rect> all = canvas.TakeDirty();
    ASSERT_EQ(all.size(), 1U);
    EXPECT_EQ(all[0].width, 300);
    EXPECT_EQ(all[0].height, 200);
}

TEST(CanvasTest, ResizeKeepsWhatStillFits)
{
    Canvas canvas(FontFile());
    canvas.Resize(50, 40);
    canvas.SetBackground(Rgb(0, 0, 200));
    canvas.SetTextColour(Rgb(255, 255, 0));
    canvas.TextOut(4, 4, "Hi");
    const std::vector<std::uint32_t> before = Snapshot(canvas);

    canvas.Resize(80, 60);
    ASSERT_EQ(canvas.Width(), 80);
    ASSERT_EQ(canvas.PitchBytes(), 80 * 4);
    for (int y = 0; y < 60; ++y) {
        for (int x = 0; x < 80; ++x) {
            const std::uint32_t expected = x < 50 && y < 40 ? before[y * 50 + x] : 0x000000C8U;
            ASSERT_EQ(canvas.PixelAt(x, y), expected) << "at " << x << ", " << y;
        }
    }
    canvas.Resize(20, 10);
    for (int y = 0; y < 10; ++y) {
        for (int x = 0; x < 20; ++x) {
            ASSERT_EQ(canvas.PixelAt(x, y), before[y * 50 + x]);
        }
    }
}

// Every size the rain draws: (gray + 1) / 64 + 4 points for gray 0..255, and 4 points itself.
std::vector<float> RainSizes()
{
    std::vector<float> sizes{4.0F};
    for (int gray = 0; gray < 256; ++gray) {
        sizes.push_back(static_cast<float>(gray + 1) / 64.0F + 4.0F);
    }
    return sizes;
}

// The rain stamps a green glyph in transparent mode and later wipes it with an opaque black "##" at
// the same x, up to two pixels lower. A glyph's ink stays in its cell, so the wipe leaves nothing
// of it but what lies in the cell's top two rows (the rows a lower wipe can miss).
TEST(CanvasTest, EraserWipesEveryGlyphBelowItsTopTwoRows)
{
    constexpr int x = 16;
    constexpr int y = 12;
    std::map<int, std::vector<std::string>> failures; // by code
    long lit_glyphs = 0;
    Canvas canvas(FontFile());
    canvas.Resize(48, 48);
    for (const float points : RainSizes()) {
        canvas.SetFontSize(points);
        for (int code = 32; code < 232; ++code) {
            const std::string glyph(1, static_cast<char>(code));
            for (int offset = 0; offset <= 2; ++offset) {
                canvas.SetBackground(Rgb(0, 0, 0));
                canvas.SetTextColour(Rgb(0, 255, 0));
                canvas.SetBkMode(Transparent);
                canvas.TextOut(x, y, glyph);
                if (offset == 0) {
                    lit_glyphs += LitBounds(canvas).right != INT_MIN ? 1 : 0;
                }
                canvas.SetTextColour(Rgb(0, 0, 0));
                canvas.SetBkMode(Opaque);
                canvas.TextOut(x, y + offset, "##");
                long left = 0;
                const Bounds speck = LitBounds(canvas, &left, y, y + 2);
                if (left != 0) {
                    failures[code].push_back(
                        std::to_string(points) + " pt, eraser " + std::to_string(offset) +
                        " lower: " + std::to_string(left) + " pixels left, from " +
                        std::to_string(speck.left - x) + ", " + std::to_string(speck.top - y) + " to " +
                        std::to_string(speck.right - x) + ", " + std::to_string(speck.bottom - y));
                }
            }
        }
    }
    EXPECT_GT(lit_glyphs, 150 * 257L) << "the glyphs drew almost nothing";
    std::string report;
    for (const auto& [code, cases] : failures) {
        report += "code " + std::to_string(code) + ": " + std::to_string(cases.size()) + " of " +
                  std::to_string(3 * 257) + " sizes and places, first " + cases.front() + "; last " +
                  cases.back() + "\n";
    }
    EXPECT_TRUE(failures.empty()) << failures.size() << " codes not wiped:\n" << report;
}

// A glyph drawn again at the same place in opaque mode, in the background colour, wipes its own
// cell: nothing of the first drawing may lie outside that cell, on any side.
TEST(CanvasTest, GlyphInkStaysInsideItsCell)
{
    constexpr int width = 200;
    constexpr int height = 200;
    constexpr int x = 40;
    constexpr int y = 30;
    Canvas canvas(FontFile());
    canvas.Resize(width, height);
    // Among them sizes where the font's ink leaves the cell on each side: the left (J, j, _), the
    // top (accented capitals at 6.375 pt), the right (many at 1 pt) and the bottom (| at 89 pt).
    for (const float points : {1.0F, 4.0F, 5.625F, 6.375F, 6.75F, 8.0F, 11.0F, 16.0F, 24.0F, 48.0F, 89.0F}) {
        canvas.SetFontSize(points);
        for (int code = 0; code < 256; ++code) {
            const std::string glyph(1, static_cast<char>(code));
            canvas.SetBackground(Rgb(0, 0, 0));
            canvas.SetTextColour(Rgb(0, 255, 0));
            canvas.SetBkMode(Transparent);
            canvas.TextOut(x, y, glyph);
            canvas.SetTextColour(Rgb(0, 0, 0));
            canvas.SetBkMode(Opaque);
            canvas.TextOut(x, y, glyph);
            const Bounds left = LitBounds(canvas);
            EXPECT_EQ(left.right, INT_MIN)
                << "code " << code << " at " << points << " pt: ink from " << left.left - x << ", "
                << left.top - y << " to " << left.right - x << ", " << left.bottom - y
                << " is outside its cell";
        }
    }
}

// A glyph outside the common bytes is rendered on its own when first drawn; when its size's common
// bytes are rendered later, together, the earlier glyph must survive that.
TEST(CanvasTest, GlyphRenderedBeforeItsSizeBatchSurvivesIt)
{
    constexpr int width = 120;
    constexpr int height = 30;
    auto draw = [](float points, unsigned char single, bool single_first) {
        Canvas canvas(FontFile());
        canvas.Resize(width, height);
        canvas.SetTextColour(Rgb(255, 255, 255));
        canvas.SetFontSize(points);
        const std::string alone(1, static_cast<char>(single));
        if (single_first) {
            canvas.TextOut(4, 4, alone);
        }
        canvas.TextOut(30, 4, "AgW");
        if (!single_first) {
            canvas.TextOut(4, 4, alone);
        }
        canvas.TextOut(90, 4, alone);
        return Snapshot(canvas);
    };
    for (const float points : {4.015625F, 6.75F, 8.0F, 12.0F}) {
        for (const unsigned char single : std::initializer_list<unsigned char>{10, 250, 255}) {
            const std::vector<std::uint32_t> natural = draw(points, single, false);
            const std::vector<std::uint32_t> early = draw(points, single, true);
            if (single != 10) {
                EXPECT_NE(std::count(natural.begin(), natural.end(), Black), width * height);
            }
            for (int i = 0; i < width * height; ++i) {
                ASSERT_EQ(early[i], natural[i]) << "byte " << int{single} << " at " << points << " pt: pixel "
                                                << i % width << ", " << i / width;
            }
        }
    }
}

TEST(CanvasTest, EuroSignIsNotTheMissingGlyph)
{
    auto draw = [](const char* text) {
        Canvas canvas(FontFile());
        canvas.Resize(40, 30);
        canvas.SetTextColour(Rgb(255, 255, 255));
        canvas.SetFontSize(16.0F);
        canvas.TextOut(2, 2, text);
        return Snapshot(canvas);
    };
    const std::vector<std::uint32_t> euro = draw("\x80");
    EXPECT_NE(std::count(euro.begin(), euro.end(), Black), 40 * 30);
    EXPECT_NE(euro, draw("\x81"));
}

TEST(CanvasTest, UnreadableFontFileIsNamed)
{
    try {
        Canvas canvas("/nonexistent/font.ttf");
        FAIL() << "no exception";
    } catch (const std::runtime_error& error) {
        EXPECT_NE(std::string(error.what()).find("/nonexistent/font.ttf"), std::string::npos);
    }
}

TEST(FontLookupDeathTest, NoFontsMeansAClearError)
{
    // A fresh process, so that fontconfig reads the configuration named here on its first call.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const sorvane::testing::TempFolder folder("sorvane-fonts");
    const std::string config = folder / "no_fonts.conf";
    std::ofstream(config) << "<?xml version=\"1.0\"?>\n<fontconfig></fontconfig>\n";
    EXPECT_EXIT(
        {
            setenv("FONTCONFIG_FILE", config.c_str(), 1);
            int code = 0;
            try {
                FindRainFontFile();
            } catch (const std::runtime_error& error) {
                std::fprintf(stderr, "%s\n", error.what());
                code = 3;
            }
            // The child made a folder of its own on its way here; exit runs no destructor.
            std::filesystem::remove_all(folder.Path());
            std::exit(code);
        },
        ::testing::ExitedWithCode(3), "no font found: install a sans-serif font");
}

} // namespace
} // namespace sorvane
