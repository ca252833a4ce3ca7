// Tests of the glyph cache and the blend: every glyph the rain draws stays inside its cell, glyphs
// rendered at different times look the same, sizes are found as asked for whether near or far,
// canvases share one cache, coverage comes in its 16 levels, and the blend is exact to the bit
// four pixels at a time as one by one.
#include "CanvasPixels.h"
#include "platform/canvas/GlyphBlend.h"
#include "platform/canvas/GlyphCache.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <initializer_list>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace sorvane {
namespace {

using testing::Bounds;
using testing::FontFile;
using testing::LitBounds;
using testing::Snapshot;

constexpr std::uint32_t Black = 0x00000000;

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
TEST(GlyphCache, EraserWipesEveryGlyphBelowItsTopTwoRows)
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
TEST(GlyphCache, GlyphInkStaysInsideItsCell)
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
TEST(GlyphCache, GlyphRenderedBeforeItsSizeBatchSurvivesIt)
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

TEST(GlyphCache, EuroSignIsNotTheMissingGlyph)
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

// DEL and the bytes Windows-1252 leaves undefined draw nothing, a space wide, where the font would
// draw its missing-glyph box; opaque, their cell is a space's.
TEST(GlyphCache, TheCodesWithoutAShapeDrawAsASpace)
{
    auto draw = [](const char* text, int mode) {
        Canvas canvas(FontFile());
        canvas.Resize(40, 30);
        canvas.SetBackground(Rgb(0, 0, 255));
        canvas.SetBkMode(mode);
        canvas.SetTextColour(Rgb(255, 255, 255));
        canvas.SetFontSize(16.0F);
        canvas.TextOut(2, 2, text);
        return Snapshot(canvas);
    };
    for (const char* code : {"\x7F", "\x81", "\x8D", "\x8F", "\x90", "\x9D"}) {
        EXPECT_EQ(draw(code, 1), draw(" ", 1)) << int{static_cast<std::uint8_t>(*code)};
        EXPECT_EQ(draw(code, 2), draw(" ", 2)) << int{static_cast<std::uint8_t>(*code)};
    }
    EXPECT_NE(draw("\x80", 1), draw(" ", 1)) << "the euro sign is drawn";
}

// Sizes are found as asked for: those of the array of near sizes (the rain's) and those beyond it,
// whichever order they are made in, and each stays where it is as others are made.
TEST(GlyphCache, EachSizeIsTheOneAskedFor)
{
    GlyphCache glyphs(FontFile());
    const std::vector<int> sizes = {1,   2,    256,  257,  258,  384,  385,   511,   512,
                                    513, 1024, 2048, 4095, 4096, 4097, 64000, 256000};
    std::map<int, SizeCache*> made;
    for (auto size = sizes.rbegin(); size != sizes.rend(); ++size)
        made[*size] = &glyphs.Size(*size);
    GlyphCache other(FontFile());
    for (const int size : sizes) {
        SizeCache& found = glyphs.Size(size);
        EXPECT_EQ(found.size_26_6, size);
        EXPECT_EQ(&found, made[size]) << size << " is kept where it was made";
        // The metrics are this size's: those of a cache that made it alone.
        const SizeCache& alone = other.Size(size);
        EXPECT_EQ(found.ascender, alone.ascender) << size;
        EXPECT_EQ(found.descender, alone.descender) << size;
    }
    // Neighbouring sizes of the rain differ: each has its own glyphs.
    for (int size = 257; size < 512; ++size)
        ASSERT_NE(&glyphs.Size(size), &glyphs.Size(size + 1));
}

// Canvases that share a cache share the sizes of the same pixels: a canvas at 2x drawing 4 points
// uses the size that one at 1x drawing 8 points rendered, and draws the same pixels with it.
TEST(GlyphCache, CanvasesSharingACacheShareTheSizesOfTheSamePixels)
{
    auto glyphs = std::make_shared<GlyphCache>(FontFile());
    Canvas standard(glyphs);
    Canvas dense(glyphs);
    dense.SetDensity(Density(2.0));
    for (Canvas* canvas : {&standard, &dense}) {
        canvas->Resize(60, 30);
        canvas->SetTextColour(Rgb(0, 255, 0));
    }
    standard.SetFontSize(8.0F);
    dense.SetFontSize(4.0F);
    EXPECT_EQ(&standard.Glyphs(), &dense.Glyphs());
    standard.TextOut(3, 3, "Ag#");
    dense.TextOut(3, 3, "Ag#");
    EXPECT_EQ(Snapshot(standard), Snapshot(dense));
    EXPECT_EQ(glyphs->Size(512).densities, (std::vector<Density>{Density(1.0), Density(2.0)}));
}

// Coverage comes in 16 levels, drawn as opacities of 17 steps: white text on black shows each
// channel at a multiple of 17, solid strokes at 255 and edges at levels between.
TEST(GlyphCache, CoverageIsDrawnInItsSixteenLevels)
{
    for (unsigned level = 0; level < 16; ++level)
        EXPECT_EQ(CoverageLevel(OpacityOfLevel(level)), level);
    EXPECT_EQ(CoverageLevel(255), 15U);
    EXPECT_EQ(CoverageLevel(8), 0U);
    EXPECT_EQ(CoverageLevel(9), 1U);

    Canvas canvas(FontFile());
    canvas.Resize(200, 60);
    canvas.SetTextColour(Rgb(255, 255, 255));
    canvas.SetFontSize(20.0F);
    canvas.TextOut(4, 4, "Sorvane #@%&");
    std::set<std::uint32_t> levels;
    for (const std::uint32_t pixel : Snapshot(canvas)) {
        const std::uint32_t blue = pixel & 0xFF;
        ASSERT_EQ(pixel, blue * 0x010101U) << "gray";
        ASSERT_EQ(blue % 17, 0U) << blue;
        levels.insert(blue / 17);
    }
    EXPECT_TRUE(levels.count(15) == 1 && levels.count(0) == 1);
    EXPECT_GE(levels.size(), 12U) << "anti-aliased edges use the levels between";
}

// The blend against the rule worked out here: each channel (text * a + pixel * (255 - a)) / 255
// rounded to nearest (there are no halves: 255 is odd), for every opacity, text and pixel value,
// four pixels at a time and one by one, in rows of every length up to nine (the lengths a glyph's
// rows have, and what is left over after fours). Pixels beyond the row are left alone.
TEST(GlyphBlend, IsExactForEveryOpacityTextAndPixel)
{
    const auto expected = [](std::uint32_t pixel, std::uint32_t text, std::uint32_t opacity) {
        std::uint32_t result = 0;
        for (const int shift : {0, 8, 16}) {
            const std::uint32_t t = (text >> shift) & 0xFF, p = (pixel >> shift) & 0xFF;
            result |= ((t * opacity + p * (255 - opacity) + 127) / 255) << shift;
        }
        return result;
    };
    using RowBlend = void (*)(std::uint32_t*, const std::uint8_t*, std::size_t, std::uint32_t);
    std::vector<std::pair<const char*, RowBlend>> blends = {{"one by one", BlendRowOneByOne},
                                                            {"as drawn", BlendRow}};
#if defined(__SSE2__)
    blends.emplace_back("four by four", BlendRowFourByFour);
#endif
    constexpr std::uint32_t Guard = 0x00ABCDEF;
    for (const auto& [how, blend] : blends) {
        long wrong = 0;
        for (std::uint32_t text_value = 0; text_value < 256; text_value += 3) {
            // Each channel its own value, so that one cannot stand in for another.
            const std::uint32_t text = (text_value << 16) | ((255 - text_value) << 8) | (text_value ^ 0x5A);
            for (std::size_t length = 0; length <= 9; ++length) {
                for (std::uint32_t pixel_value = 0; pixel_value < 256; ++pixel_value) {
                    std::uint32_t row[10];
                    std::uint8_t opacity[10];
                    for (std::size_t i = 0; i < 10; ++i) {
                        const auto value = static_cast<std::uint32_t>((pixel_value + i * 29) & 0xFF);
                        row[i] = i < length ? (value << 16) | ((value ^ 0xA5) << 8) | (255 - value) : Guard;
                        opacity[i] =
                            static_cast<std::uint8_t>((pixel_value * 7 + i * 61 + text_value) & 0xFF);
                    }
                    std::uint32_t want[10];
                    for (std::size_t i = 0; i < 10; ++i)
                        want[i] = i < length ? expected(row[i], text, opacity[i]) : Guard;
                    blend(row, opacity, length, text);
                    for (std::size_t i = 0; i < 10; ++i)
                        wrong += row[i] != want[i];
                }
            }
        }
        EXPECT_EQ(wrong, 0) << how;
    }
}

} // namespace
} // namespace sorvane
