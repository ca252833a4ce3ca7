// Tests of the glyphs kept from one run to the next: a canvas that takes them draws as one that
// rendered them itself, and a file that is damaged, cut short or made from another font is
// passed over whole.
#include "TempFolder.h"
#include "platform/canvas/Canvas.h"
#include "platform/canvas/GlyphFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace sorvane {
namespace {

const std::string& FontFile()
{
    static const std::string file = FindRainFontFile();
    return file;
}

// Text at sizes the rain uses, at a size whose glyphs are rendered one by one (24 points), and a
// byte outside the range rendered together (250). Returns the pixels.
std::vector<std::uint32_t> DrawSamples(Canvas& canvas)
{
    canvas.Resize(240, 60);
    canvas.SetTextColour(Rgb(0, 255, 0));
    int x = 0;
    for (const float points : {4.015625F, 6.75F, 8.0F, 24.0F}) {
        canvas.SetFontSize(points);
        canvas.TextOut(x, 2, "Ag\xFA#");
        x += canvas.TextWidth("Ag\xFA#") + 2;
    }
    std::vector<std::uint32_t> pixels;
    for (int y = 0; y < canvas.Height(); ++y)
        for (int x_at = 0; x_at < canvas.Width(); ++x_at)
            pixels.push_back(canvas.PixelAt(x_at, y));
    return pixels;
}

TEST(GlyphFile, ACanvasThatTakesTheFileDrawsAsOneThatRenderedAndRendersNothingAgain)
{
    testing::TempFolder folder;
    const std::string file = folder / "cache/sorvane/glyphs";
    Canvas first(FontFile());
    EXPECT_FALSE(first.LoadGlyphs(file)) << "no file yet";
    const std::vector<std::uint32_t> rendered = DrawSamples(first);
    ASSERT_TRUE(first.SaveGlyphs(file)) << "the folders are made as needed";
    EXPECT_FALSE(first.SaveGlyphs(file)) << "nothing new since the last writing";

    Canvas second(FontFile());
    ASSERT_TRUE(second.LoadGlyphs(file));
    EXPECT_EQ(DrawSamples(second), rendered);
    EXPECT_FALSE(second.SaveGlyphs(file)) << "every glyph drawn came from the file";
    second.SetFontSize(5.5F);
    second.TextOut(0, 40, "x");
    EXPECT_TRUE(second.SaveGlyphs(file)) << "a size the file lacked was rendered";

    // Glyphs rendered before the file is taken in, at a size it lacks, are still written.
    Canvas third(FontFile());
    third.Resize(20, 20);
    third.SetFontSize(7.5F);
    third.TextOut(0, 0, "x");
    ASSERT_TRUE(third.LoadGlyphs(file));
    EXPECT_TRUE(third.SaveGlyphs(file));
    Canvas fourth(FontFile());
    ASSERT_TRUE(fourth.LoadGlyphs(file));
    fourth.Resize(20, 20);
    fourth.SetFontSize(7.5F);
    fourth.TextOut(0, 0, "x");
    EXPECT_FALSE(fourth.SaveGlyphs(file)) << "7.5 points came from the file";
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder / "cache/sorvane"),
                            std::filesystem::directory_iterator()),
              1)
        << "nothing is left beside the file";
}

TEST(GlyphFile, AFileMadeFromAnotherFontFileIsPassedOver)
{
    testing::TempFolder folder;
    const std::string copy = folder / "copy.ttf";
    std::filesystem::copy_file(FontFile(), copy);
    const std::string file = folder / "glyphs";
    Canvas from_copy(copy);
    const std::vector<std::uint32_t> pixels = DrawSamples(from_copy);
    ASSERT_TRUE(from_copy.SaveGlyphs(file));

    Canvas other(FontFile());
    EXPECT_FALSE(other.LoadGlyphs(file)) << "another path";
    // The same path, changed since: its time or size differs.
    std::filesystem::last_write_time(copy, std::filesystem::last_write_time(copy) - std::chrono::hours(1));
    Canvas changed(copy);
    EXPECT_FALSE(changed.LoadGlyphs(file)) << "the font file changed";
    EXPECT_EQ(DrawSamples(changed), pixels);
    EXPECT_TRUE(changed.SaveGlyphs(file)) << "the glyphs of the file passed over are made again";
}

// The bytes of a small table: one size with a glyph of 3 x 3 pixels (five coverage bytes) and one
// glyph with no pixels.
std::string SmallFileBytes(const GlyphSource& source)
{
    auto size = std::make_unique<SizeCache>();
    size->size_26_6 = 432;
    size->ascender = 6;
    size->descender = -2;
    size->batch_rendered = true;
    size->coverage = {1, 2, 3, 4, 5};
    size->glyphs['A'] = Glyph{0, 0, 5, 4, 3, 3, true};
    size->glyphs[' '] = Glyph{0, 0, 0, 3, 0, 0, true};
    SizeTable sizes;
    sizes.emplace(432, std::move(size));
    return GlyphFileBytes(source, sizes);
}

TEST(GlyphFile, BytesThatAreDamagedAnywhereAreRefusedWhole)
{
    const GlyphSource source{"/fonts/f.ttf", 1234, 5678, 0x020C01};
    const std::string good = SmallFileBytes(source);
    const std::optional<GlyphFileContent> read = ReadGlyphFileBytes(good);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->source, source);
    ASSERT_EQ(read->sizes.size(), 1U);
    const SizeCache& size = *read->sizes.at(432);
    EXPECT_EQ(size.coverage, (std::vector<std::uint8_t>{1, 2, 3, 4, 5}));
    EXPECT_EQ(size.glyphs['A'].width, 3);
    EXPECT_EQ(size.glyphs['A'].advance, 4);
    EXPECT_TRUE(size.glyphs[' '].ready);
    EXPECT_FALSE(size.glyphs['B'].ready);

    for (std::size_t length = 0; length < good.size(); ++length)
        ASSERT_FALSE(ReadGlyphFileBytes(std::string_view(good).substr(0, length))) << "cut to " << length;
    EXPECT_FALSE(ReadGlyphFileBytes(good + '\0')) << "a byte left over";

    // Where each field of the size and of glyph 'A' lies: after the magic and version (12 bytes),
    // the source (4 + 8 + 8 + 4 + the name), the count (4).
    const std::size_t size_at = 12 + 24 + source.font_file.size() + 4;
    const std::size_t coverage_at = size_at + 4 + 4 + 4 + 1 + 4;
    const std::size_t glyph_at = coverage_at + 5 + std::size_t{'A'} * 15;
    struct Damage {
        const char* what;
        std::size_t at;
        char value;
    };
    for (const Damage& damage : {
             Damage{"magic", 0, 'X'},
             Damage{"format version", 8, 9},
             Damage{"size below zero", size_at + 3, static_cast<char>(0x80)},
             Damage{"batch flag neither 0 nor 1", size_at + 12, 2},
             Damage{"coverage count larger than what follows", size_at + 13, 6},
             Damage{"glyph's offset past its coverage", glyph_at, 3},
             Damage{"glyph taller than its coverage", glyph_at + 12, 4},
             Damage{"glyph with pixels not ready", glyph_at + 14, 0},
         }) {
        std::string bytes = good;
        bytes.at(damage.at) = damage.value;
        EXPECT_FALSE(ReadGlyphFileBytes(bytes)) << damage.what << " at " << damage.at;
    }

    // The same size twice: the count says two, and the size's bytes follow twice.
    std::string twice = good;
    twice[size_at - 4] = 2;
    twice += good.substr(size_at);
    EXPECT_FALSE(ReadGlyphFileBytes(twice));
}

} // namespace
} // namespace sorvane
