// Tests of the software device context: text drawing, background modes, clipping, the record of
// changed areas, resizing, and the font lookup.
#include "CanvasPixels.h"
#include "TempFolder.h"
#include "platform/canvas/Canvas.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace sorvane {
namespace {

using testing::Bounds;
using testing::BoundsOfPixelsNot;
using testing::FontFile;
using testing::LitBounds;
using testing::Snapshot;

constexpr std::uint32_t Green = 0x0000FF00;
constexpr std::uint32_t Black = 0x00000000;

Rect RectOf(const Bounds& bounds)
{
    return bounds.Empty() ? Rect{} : Rect{bounds.left, bounds.top, bounds.Width(), bounds.Height()};
}

bool Inside(const Rect& inner, const Rect& outer) { return Union(inner, outer) == outer; }

// The cell an opaque black "##" wipes out of a green area drawn at (x, y); TextOut reports just that
// cell as changed.
Bounds OpaqueCell(float points, int x, int y, std::vector<std::uint32_t>* after = nullptr)
{
    constexpr int width = 120;
    constexpr int height = 80;
    std::vector<std::uint32_t> pixels(width * height, Green);
    Canvas canvas(FontFile());
    canvas.AttachPixels(pixels.data(), width, height, width * 4);
    canvas.SetFontSize(points);
    EXPECT_TRUE(canvas.SetBkMode(Opaque));
    const Rect changed = canvas.TextOut(x, y, "##");
    if (after != nullptr) {
        *after = pixels;
    }
    const Bounds cell = BoundsOfPixelsNot(pixels, width, Green);
    EXPECT_EQ(changed, RectOf(cell)) << points << " pt at " << x << ", " << y;
    return cell;
}

TEST(CanvasTest, StartsBlackTransparentAtSmallSize)
{
    Canvas canvas(FontFile());
    EXPECT_EQ(canvas.BkMode(), Transparent);
    EXPECT_EQ(canvas.Background(), Rgb(0, 0, 0));
    EXPECT_FLOAT_EQ(canvas.FontSize(), 6.75F);
    EXPECT_EQ(canvas.Width(), 0);
    EXPECT_TRUE(canvas.TextOut(0, 0, "A").Empty()) << "nothing to draw on";
}

TEST(CanvasTest, TextDrawsInTextColourInsideItsCell)
{
    Canvas canvas(FontFile());
    canvas.Resize(120, 80);
    canvas.SetTextColour(Rgb(0x20, 0x80, 0xF0));
    const Rect changed = canvas.TextOut(30, 20, "M");

    const std::vector<std::uint32_t> pixels = Snapshot(canvas);
    const Bounds ink = BoundsOfPixelsNot(pixels, canvas.Width(), Black);
    EXPECT_TRUE(Inside(RectOf(ink), changed)) << "the ink is in what is reported changed";
    EXPECT_TRUE(Inside(changed, Rect{30, 20, canvas.TextWidth("M"), canvas.LineHeight()}))
        << "inside the cell";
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
    const Rect changed = canvas.TextOut(10, 7, "##");

    const Bounds ink = BoundsOfPixelsNot(pixels, 120, Green);
    EXPECT_TRUE(Inside(RectOf(ink), changed));
    EXPECT_TRUE(Inside(changed, RectOf(cell)));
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
    canvas.TakeChanges();

    canvas.SetBackground(Rgb(0x01, 0x02, 0x03));
    const std::vector<std::uint32_t> pixels = Snapshot(canvas);
    EXPECT_EQ(std::count(pixels.begin(), pixels.end(), 0x00010203U), 150 * 70);
    EXPECT_EQ(canvas.Background(), Rgb(0x01, 0x02, 0x03));

    long covered = 0;
    for (const Rect& rect : canvas.TakeChanges()) {
        covered += static_cast<long>(rect.width) * rect.height;
    }
    EXPECT_EQ(covered, 150 * 70);
    EXPECT_TRUE(canvas.TakeChanges().empty());
}

// A box of the program's own is drawn with fills and frames: they paint only their rectangle,
// clipped to the canvas, and report just that much as changed (a window shows nothing else).
TEST(CanvasTest, FillsAndFramesPaintTheirRectangleAndReportItChanged)
{
    Canvas canvas(FontFile());
    canvas.Resize(64, 48);
    canvas.TakeChanges();
    canvas.FillRect({16, 16, 16, 16}, Rgb(0, 0, 255));
    EXPECT_EQ(canvas.TakeChanges(), (std::vector<Rect>{{16, 16, 16, 16}}));
    EXPECT_EQ(LitBounds(canvas).left, 16);
    EXPECT_EQ(LitBounds(canvas).right, 32);
    EXPECT_EQ(canvas.PixelAt(20, 20), 0x0000FFU);

    canvas.FillRect({-8, 40, 100, 100}, Rgb(255, 0, 0)); // clipped at the edges
    EXPECT_EQ(canvas.PixelAt(0, 47), 0xFF0000U);
    EXPECT_EQ(canvas.PixelAt(63, 40), 0xFF0000U);
    EXPECT_EQ(canvas.PixelAt(63, 39), Black);
    EXPECT_EQ(canvas.TakeChanges(), (std::vector<Rect>{{0, 40, 64, 8}}));

    canvas.SetBackground(Rgb(0, 0, 0));
    canvas.TakeChanges();
    canvas.FrameRect({2, 2, 12, 10}, 2, Rgb(0, 255, 0));
    long lit = 0;
    const Bounds framed = LitBounds(canvas, &lit);
    EXPECT_EQ(lit, 12 * 10 - 8 * 6);
    EXPECT_EQ(framed.left, 2);
    EXPECT_EQ(framed.bottom, 12);
    EXPECT_EQ(canvas.PixelAt(4, 4), Black);
    EXPECT_EQ(canvas.TakeChanges(),
              (std::vector<Rect>{{2, 2, 12, 2}, {2, 10, 12, 2}, {2, 2, 2, 10}, {12, 2, 2, 10}}));
    canvas.FillRect({5, 5, 0, 9}, Rgb(0, 255, 0));
    EXPECT_TRUE(canvas.TakeChanges().empty());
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
            const Rect changed = canvas.TextOut(place[0], place[1], every_byte);
            EXPECT_TRUE(Inside(changed, Rect{0, 0, width, height})) << place[0] << ", " << place[1];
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
    canvas.TakeChanges();
    EXPECT_TRUE(canvas.TakeChanges().empty());

    canvas.SetTextColour(Rgb(255, 255, 255));
    canvas.SetFontSize(20.0F);
    canvas.TextOut(58, 120, "W");
    const std::vector<std::uint32_t> pixels = Snapshot(canvas);
    const std::vector<Rect> rects = canvas.TakeChanges();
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
    EXPECT_TRUE(canvas.TakeChanges().empty());

    canvas.MarkAllChanged();
    const std::vector<Rect> all = canvas.TakeChanges();
    ASSERT_EQ(all.size(), 1U);
    EXPECT_EQ(all[0].width, 300);
    EXPECT_EQ(all[0].height, 200);
}

std::vector<bool> CoverOf(const std::vector<Rect>& rects, int width, int height)
{
    std::vector<bool> covered(static_cast<std::size_t>(width) * height, false);
    for (const Rect& rect : rects) {
        for (long long y = rect.y; y < rect.Bottom(); ++y) {
            for (long long x = rect.x; x < rect.Right(); ++x)
                covered.at(static_cast<std::size_t>(y * width + x)) = true;
        }
    }
    return covered;
}

// Each drawing call reports what it changed, as a window must show it: every pixel that changed is
// in a reported rectangle, and no pixel outside the call's own area is reported. TextOut's result
// is that area: the whole cell in opaque mode, even where no glyph inks it.
TEST(CanvasTest, EachDrawingCallReportsWhatItChanged)
{
    constexpr int width = 100, height = 70;
    struct Case {
        const char* what;
        std::function<Rect(Canvas&)> draw; // returns the area the call is expected to change
    };
    const auto text = [](int x, int y, const char* bytes, int mode, Colour colour) {
        return [=](Canvas& canvas) {
            canvas.SetBkMode(mode);
            canvas.SetTextColour(colour);
            const Rect cell{x, y, canvas.TextWidth(bytes), canvas.LineHeight()};
            const Rect changed = canvas.TextOut(x, y, bytes);
            const Rect clipped_cell = Intersection(cell, Rect{0, 0, width, height});
            if (mode == Opaque)
                EXPECT_EQ(changed, clipped_cell) << bytes;
            else
                EXPECT_TRUE(Inside(changed, clipped_cell)) << bytes;
            return changed;
        };
    };
    const Case cases[] = {
        {"transparent text", text(20, 20, "Wg#", Transparent, Rgb(255, 255, 255))},
        {"opaque text", text(20, 20, "Wg#", Opaque, Rgb(255, 255, 255))},
        {"opaque text without ink", text(40, 30, "   ", Opaque, Rgb(255, 255, 255))},
        {"an eraser: opaque text in the background colour", text(33, 17, "##", Opaque, Rgb(0, 0, 90))},
        {"opaque text over the top-left corner", text(-5, -4, "##", Opaque, Rgb(255, 255, 255))},
        {"transparent text over the bottom-right corner",
         text(92, 62, "##", Transparent, Rgb(255, 255, 255))},
        {"text off the canvas", text(300, 20, "##", Opaque, Rgb(255, 255, 255))},
        {"a fill",
         [](Canvas& canvas) {
             canvas.FillRect({50, 10, 30, 40}, Rgb(255, 0, 0));
             return Rect{50, 10, 30, 40};
         }},
        {"a frame",
         [](Canvas& canvas) {
             canvas.FrameRect({5, 40, 40, 20}, 3, Rgb(255, 0, 0));
             return Rect{5, 40, 40, 20};
         }},
        {"a background",
         [](Canvas& canvas) {
             canvas.SetBackground(Rgb(9, 9, 9));
             return Rect{0, 0, width, height};
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Canvas canvas(FontFile());
        canvas.Resize(width, height);
        canvas.SetFontSize(12.0F);
        // The background colour in force differs from the picture, so that a fill shows.
        canvas.SetBackground(Rgb(0, 0, 90));
        canvas.FillRect({0, 0, width, height}, Rgb(0, 200, 0));
        canvas.TakeChanges();
        const std::vector<std::uint32_t> before = Snapshot(canvas);
        const Rect area = c.draw(canvas);
        const std::vector<std::uint32_t> after = Snapshot(canvas);
        const std::vector<bool> reported = CoverOf(canvas.TakeChanges(), width, height);
        long changed = 0;
        for (std::size_t i = 0; i < before.size(); ++i) {
            changed += before[i] != after[i];
            ASSERT_TRUE(before[i] == after[i] || reported[i])
                << "pixel " << i % width << ", " << i / width << " changed but is not reported";
        }
        EXPECT_EQ(changed > 0, !area.Empty()) << "the case draws what it means to";
        const std::vector<bool> drawn = CoverOf({area}, width, height);
        for (std::size_t i = 0; i < reported.size(); ++i)
            ASSERT_TRUE(!reported[i] || drawn[i])
                << "pixel " << i % width << ", " << i / width << " is reported but was not drawn";
        EXPECT_TRUE(canvas.TakeChanges().empty()) << "taken once";
    }
}

// Like a raster font's, a text changes nothing outside its cell (its advance across, its line height
// down, from the place given), whatever the glyph's overhang, at any size: an opaque cell over it
// wipes all of it, as the rain's erasers rely on.
TEST(CanvasTest, ATextDrawsNothingOutsideItsCell)
{
    Canvas canvas(FontFile());
    canvas.Resize(160, 120);
    const std::uint32_t black = 0;
    for (const double scale : {1.0, 1.5, 2.0})
        for (const float points : {4.0F, 8.0F, 12.5F})
            for (const int mode : {Transparent, Opaque})
                for (const char* text : {"W", "g", "j", "@", "f", "\xff", "Ag_|"}) {
                    canvas.SetDensity(Density(scale));
                    canvas.SetBackground(Rgb(0, 0, 0));
                    canvas.SetTextColour(Rgb(255, 255, 255));
                    canvas.SetBkMode(mode);
                    canvas.SetFontSize(points);
                    canvas.TakeChanges();
                    canvas.TextOut(40, 30, text);
                    const Rect cell{40, 30, canvas.TextWidth(text), canvas.LineHeight()};
                    long inside = 0, outside = 0;
                    for (int y = 0; y < canvas.Height(); ++y)
                        for (int x = 0; x < canvas.Width(); ++x)
                            if (canvas.PixelAt(x, y) != black)
                                ++(cell.Contains(x, y) ? inside : outside);
                    EXPECT_EQ(outside, 0)
                        << '"' << text << "\" at " << points << " pt, scale " << scale << ", mode " << mode;
                    EXPECT_GT(inside, 0) << '"' << text << "\" at " << points << " pt, scale " << scale;
                    for (const Rect& changed : canvas.TakeChanges())
                        EXPECT_FALSE(Intersection(changed, cell).Empty())
                            << "a change recorded away from the cell";
                }
}

// New pixels keep what still fits, whether the canvas owns them or draws into a window's image
// (which comes black, with rows that may be longer than the canvas is wide), and show the
// background colour elsewhere; the whole counts as changed.
TEST(CanvasTest, NewPixelsKeepWhatStillFits)
{
    struct Case {
        const char* what;
        bool attached;
        int width, height;
    };
    const Case cases[] = {
        {"own, larger", false, 80, 60},
        {"own, smaller", false, 20, 10},
        {"own, wider and shorter", false, 70, 30},
        {"image, larger", true, 80, 60},
        {"image, smaller", true, 20, 10},
        {"image, wider and shorter", true, 70, 30},
    };
    for (const Case& c : cases) {
        for (const bool from_image : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (from_image ? ", from an image" : ", from its own"));
            Canvas canvas(FontFile());
            std::vector<std::uint32_t> first(64 * 40, 0);
            if (from_image)
                canvas.AttachPixels(first.data(), 50, 40, 64 * 4);
            else
                canvas.Resize(50, 40);
            canvas.SetBackground(Rgb(0, 0, 200));
            canvas.SetTextColour(Rgb(255, 255, 0));
            canvas.TextOut(4, 4, "Hi");
            const std::vector<std::uint32_t> before = Snapshot(canvas);
            canvas.TakeChanges();

            const int pitch = c.width + 9;
            std::vector<std::uint32_t> image(static_cast<std::size_t>(pitch) * c.height, 0);
            if (c.attached)
                canvas.AttachPixels(image.data(), c.width, c.height, pitch * 4);
            else
                canvas.Resize(c.width, c.height);
            ASSERT_EQ(canvas.Width(), c.width);
            ASSERT_EQ(canvas.Height(), c.height);
            ASSERT_EQ(canvas.PitchBytes(), (c.attached ? pitch : c.width) * 4);
            for (int y = 0; y < c.height; ++y)
                for (int x = 0; x < c.width; ++x) {
                    const std::uint32_t expected = x < 50 && y < 40 ? before[y * 50 + x] : 0x000000C8U;
                    ASSERT_EQ(canvas.PixelAt(x, y), expected) << "at " << x << ", " << y;
                }
            EXPECT_EQ(canvas.TakeChanges(), (std::vector<Rect>{{0, 0, c.width, c.height}}));
        }
    }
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
