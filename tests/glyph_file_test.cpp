// Tests of the glyphs kept from one run to the next: a canvas that takes them draws as one that
// rendered them itself; the file keeps the sizes of the densities the last run drew at, for one
// canvas or a wall of them; a file that is damaged, cut short, of an older format or made from
// another font is passed over whole.
#include "CanvasPixels.h"
#include "ScreenlessWindow.h"
#include "TempFolder.h"
#include "platform/canvas/Canvas.h"
#include "platform/canvas/GlyphFile.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <filesystem>
#include <set>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace sorvane {
namespace {

using testing::FontFile;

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
    EXPECT_FALSE(first.Glyphs().Load(file)) << "no file yet";
    const std::vector<std::uint32_t> rendered = DrawSamples(first);
    ASSERT_TRUE(first.Glyphs().Save(file)) << "the folders are made as needed";
    EXPECT_FALSE(first.Glyphs().Save(file)) << "nothing new since the last writing";

    Canvas second(FontFile());
    ASSERT_TRUE(second.Glyphs().Load(file));
    EXPECT_EQ(DrawSamples(second), rendered);
    EXPECT_FALSE(second.Glyphs().Save(file)) << "every glyph drawn came from the file";
    second.SetFontSize(5.5F);
    second.TextOut(0, 40, "x");
    EXPECT_TRUE(second.Glyphs().Save(file)) << "a size the file lacked was rendered";

    // Glyphs rendered before the file is taken in, at a size it lacks, are still written.
    Canvas third(FontFile());
    third.Resize(20, 20);
    third.SetFontSize(7.5F);
    third.TextOut(0, 0, "x");
    ASSERT_TRUE(third.Glyphs().Load(file));
    EXPECT_TRUE(third.Glyphs().Save(file));
    Canvas fourth(FontFile());
    ASSERT_TRUE(fourth.Glyphs().Load(file));
    fourth.Resize(20, 20);
    fourth.SetFontSize(7.5F);
    fourth.TextOut(0, 0, "x");
    EXPECT_FALSE(fourth.Glyphs().Save(file)) << "7.5 points came from the file";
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
    ASSERT_TRUE(from_copy.Glyphs().Save(file));

    Canvas other(FontFile());
    EXPECT_FALSE(other.Glyphs().Load(file)) << "another path";
    // The same path, changed since: its time or size differs.
    std::filesystem::last_write_time(copy, std::filesystem::last_write_time(copy) - std::chrono::hours(1));
    Canvas changed(copy);
    EXPECT_FALSE(changed.Glyphs().Load(file)) << "the font file changed";
    EXPECT_EQ(DrawSamples(changed), pixels);
    EXPECT_TRUE(changed.Glyphs().Save(file)) << "the glyphs of the file passed over are made again";
}

// The bytes of a small table: one size drawn at two densities, with a glyph of 3 x 3 pixels (five
// bytes of coverage in the file) and one glyph with no pixels.
std::string SmallFileBytes(const GlyphSource& source)
{
    SizeCache size;
    size.size_26_6 = 432;
    size.ascender = 6;
    size.descender = -2;
    size.batch_rendered = true;
    size.densities = {Density(1.0), Density(1.5)};
    for (const unsigned level : {0U, 15U, 1U, 2U, 7U, 15U, 0U, 4U, 5U})
        size.coverage.push_back(OpacityOfLevel(level));
    size.glyphs['A'] = Glyph{0, 0, 5, 4, 3, 3, true};
    size.glyphs[' '] = Glyph{0, 0, 0, 3, 0, 0, true};
    return GlyphFileBytes(source, {&size});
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
    EXPECT_EQ(size.coverage, (std::vector<std::uint8_t>{0, 255, 17, 34, 119, 255, 0, 68, 85}));
    EXPECT_EQ(size.densities, (std::vector<Density>{Density(1.0), Density(1.5)}));
    EXPECT_EQ(size.glyphs['A'].width, 3);
    EXPECT_EQ(size.glyphs['A'].advance, 4);
    EXPECT_TRUE(size.glyphs[' '].ready);
    EXPECT_FALSE(size.glyphs['B'].ready);

    for (std::size_t length = 0; length < good.size(); ++length)
        ASSERT_FALSE(ReadGlyphFileBytes(std::string_view(good).substr(0, length))) << "cut to " << length;
    EXPECT_FALSE(ReadGlyphFileBytes(good + '\0')) << "a byte left over";

    // Where each field of the size and of glyph 'A' lies: after the magic and version (12 bytes),
    // the source (4 + 8 + 8 + 4 + the name), the count (4); in the size, after its three measures
    // and the batch flag (13 bytes), the densities' count and two densities (1 + 16).
    const std::size_t size_at = 12 + 24 + source.font_file.size() + 4;
    const std::size_t densities_at = size_at + 13;
    const std::size_t coverage_at = densities_at + 1 + 16 + 4;
    const std::size_t glyph_at = coverage_at + 5 + std::size_t{'A'} * 15;
    struct Damage {
        const char* what;
        std::size_t at;
        char value;
    };
    const auto second_density_at = [&](double scale) {
        return Damage{"", densities_at + 1 + 8 + 7,
                      static_cast<char>(std::bit_cast<std::uint64_t>(scale) >> 56)};
    };
    for (Damage damage : {
             Damage{"magic", 0, 'X'},
             Damage{"an older format", 8, 2},
             Damage{"a later format", 8, 4},
             Damage{"size below zero", size_at + 3, static_cast<char>(0x80)},
             Damage{"batch flag neither 0 nor 1", size_at + 12, 2},
             Damage{"no density", densities_at, 0},
             Damage{"more densities than follow", densities_at, 3},
             Damage{"densities out of order", densities_at + 1 + 7, 0x40},
             Damage{"the same density twice", densities_at + 1 + 8 + 6, static_cast<char>(0xF0)},
             Damage{"coverage count larger than what follows", coverage_at - 4, 6},
             Damage{"glyph's offset past its coverage", glyph_at, 3},
             Damage{"glyph taller than its coverage", glyph_at + 12, 4},
             Damage{"glyph with pixels not ready", glyph_at + 14, 0},
         }) {
        std::string bytes = good;
        bytes.at(damage.at) = damage.value;
        EXPECT_FALSE(ReadGlyphFileBytes(bytes)) << damage.what << " at " << damage.at;
    }
    // The second density's top byte (it is little-endian): a negative scale, one that is not a
    // number, and an infinite one.
    for (const double scale : {-1.5, std::nan(""), HUGE_VAL}) {
        std::string bytes = good;
        const Damage damage = second_density_at(scale);
        bytes.at(damage.at) = damage.value;
        bytes.at(damage.at - 1) = static_cast<char>(std::bit_cast<std::uint64_t>(scale) >> 48);
        EXPECT_FALSE(ReadGlyphFileBytes(bytes)) << "a density of " << scale;
    }

    // The same size twice: the count says two, and the size's bytes follow twice.
    std::string twice = good;
    twice[size_at - 4] = 2;
    twice += good.substr(size_at);
    EXPECT_FALSE(ReadGlyphFileBytes(twice));
    // Two glyphs on the same coverage: the writer never makes that, and unpacked it could grow
    // far beyond the file.
    std::string shared = good;
    const std::size_t glyph_b_at = coverage_at + 5 + std::size_t{'B'} * 15;
    shared.replace(glyph_b_at, 15, good.substr(glyph_at, 15));
    EXPECT_FALSE(ReadGlyphFileBytes(shared));
}

// The sizes a run at a density draws: the rain's smallest, middle and largest, and a message's.
std::set<int> DrawRun(Canvas& canvas, Density density)
{
    canvas.SetDensity(density);
    canvas.Resize(200, 80);
    canvas.SetTextColour(Rgb(0, 255, 0));
    std::set<int> sizes;
    for (const float points : {4.015625F, 6.0F, 8.0F, 12.0F}) {
        canvas.SetFontSize(points);
        canvas.TextOut(2, 2, "Ag#");
        sizes.insert(density.FontSize26_6(points));
    }
    return sizes;
}

std::set<int> SizesIn(const std::string& file, Density density)
{
    std::set<int> sizes;
    const std::optional<GlyphFileContent> content = ReadGlyphFile(file);
    if (!content) {
        ADD_FAILURE() << file << " cannot be read";
        return sizes;
    }
    for (const auto& [key, size] : content->sizes) {
        EXPECT_NE(std::find(size->densities.begin(), size->densities.end(), density), size->densities.end())
            << key << " is not of scale " << density.Scale();
        sizes.insert(key);
    }
    return sizes;
}

// Runs at 1, then 2, then 1.5 each take the file in and write it back: it then holds the sizes
// of the last run's density alone, as many bytes as a file that one run wrote on its own. An old
// file is passed over and written anew in the new format.
TEST(GlyphFile, KeepsOnlyTheSizesOfTheDensitiesTheLastRunDrewAt)
{
    testing::TempFolder folder;
    const std::string file = folder / "glyphs";
    {
        Canvas old(FontFile());
        DrawRun(old, Density(1.0));
        ASSERT_TRUE(old.Glyphs().Save(file));
        std::FILE* in = std::fopen(file.c_str(), "r+b");
        ASSERT_NE(in, nullptr);
        std::fseek(in, 8, SEEK_SET);
        std::fputc(1, in); // the format before densities were kept
        std::fclose(in);
    }
    for (const double scale : {1.0, 2.0, 1.5}) {
        Canvas run(FontFile());
        const bool taken = run.Glyphs().Load(file);
        EXPECT_EQ(taken, scale != 1.0) << "the old file is passed over";
        const std::set<int> drawn = DrawRun(run, Density(scale));
        ASSERT_TRUE(run.Glyphs().Save(file)) << scale;
        EXPECT_EQ(SizesIn(file, Density(scale)), drawn) << "after the run at " << scale;
    }
    testing::TempFolder alone_folder;
    const std::string alone = alone_folder / "glyphs";
    Canvas run(FontFile());
    DrawRun(run, Density(1.5));
    ASSERT_TRUE(run.Glyphs().Save(alone));
    // A size that the earlier scales drew too (12 points at 1x is 8 at 1.5x) keeps their names:
    // 8 bytes each.
    EXPECT_LE(std::filesystem::file_size(file), std::filesystem::file_size(alone) + 16);

    // A run that has drawn before it takes the file in holds only the sizes of its densities.
    Canvas drawn_first(FontFile());
    DrawRun(drawn_first, Density(2.0));
    ASSERT_TRUE(drawn_first.Glyphs().Load(alone));
    for (const int size : SizesIn(alone, Density(1.5)))
        EXPECT_EQ(drawn_first.Glyphs().Has(size), size == 768) << size << ": 768 is 12 points at 2x too";

    // A run that renders nothing new still writes the file when it holds another density's sizes.
    Canvas again(FontFile());
    ASSERT_TRUE(again.Glyphs().Load(alone));
    DrawRun(again, Density(1.5));
    EXPECT_FALSE(again.Glyphs().Save(alone)) << "nothing to add and nothing to drop";
}

constexpr float WallPoints[] = {4.0F, 6.0F, 8.0F};

std::set<int> WallSizes(Density density)
{
    std::set<int> sizes;
    for (const float points : WallPoints)
        sizes.insert(density.FontSize26_6(points));
    return sizes;
}

// A wall of screens at 1x and 2x keeps the sizes of both in one file; a later wall takes them in
// (read beside the first frames) and has nothing to write; a later run on the 1x screen alone
// writes the file with the sizes of its density only.
class KeepingWall : public testing::ScreenlessWindow {
  public:
    explicit KeepingWall(const std::string& file)
    {
        KeepGlyphs(file);
        std::vector<Placed> panels;
        for (const double scale : {1.0, 2.0}) {
            Canvas& canvas = AddPanel();
            SetPanelDensity(canvas, Density(scale));
            ResizePanel(canvas, static_cast<int>(200 * scale), static_cast<int>(80 * scale));
            panels.push_back({&canvas, scale == 1.0 ? 0 : 200, 0});
        }
        screen = &OneScreen(panels, 400, 80);
    }
    void DrawFrames()
    {
        screen->SetForeColor(Rgb(0, 255, 0));
        for (const float points : WallPoints) {
            screen->SetFontSize(points);
            screen->TextOutA(10, 10, "Ag#");
            screen->TextOutA(210, 10, "Ag#");
            DoEvents();
        }
    }
    CanvasScreen* screen = nullptr;
};

ino_t InodeOf(const std::string& file)
{
    struct stat status {};
    return ::stat(file.c_str(), &status) == 0 ? status.st_ino : 0;
}

TEST(GlyphFile, AWallAtTwoDensitiesKeepsTheSizesOfBoth)
{
    testing::TempFolder folder;
    const std::string file = folder / "glyphs";
    {
        KeepingWall wall(file);
        wall.DrawFrames();
    }
    const std::optional<GlyphFileContent> content = ReadGlyphFile(file);
    ASSERT_TRUE(content);
    std::set<int> kept;
    std::set<double> scales;
    for (const auto& [key, size] : content->sizes) {
        kept.insert(key);
        for (const Density density : size->densities)
            scales.insert(density.Scale());
    }
    std::set<int> drawn = WallSizes(Density(1.0));
    drawn.merge(WallSizes(Density(2.0)));
    EXPECT_EQ(kept, drawn);
    EXPECT_EQ(scales, (std::set<double>{1.0, 2.0}));
    // 8 points at 1x and 4 at 2x are the same pixels: one size, drawn for both.
    EXPECT_EQ(content->sizes.at(512)->densities, (std::vector<Density>{Density(1.0), Density(2.0)}));

    const ino_t written = InodeOf(file);
    {
        KeepingWall wall(file);
        wall.DrawFrames();
    }
    EXPECT_EQ(InodeOf(file), written) << "the later wall took the file in and wrote nothing";
    {
        // One frame only: the file is still being read, or read but not yet taken, when it goes.
        KeepingWall wall(file);
        wall.screen->SetFontSize(WallPoints[0]);
        wall.screen->TextOutA(10, 10, "Ag#");
        wall.DoEvents();
    }
    EXPECT_EQ(InodeOf(file), written) << "a wall that goes while the file is read takes it in first";

    Canvas standard(FontFile());
    ASSERT_TRUE(standard.Glyphs().Load(file));
    std::set<int> drawn_1x = DrawRun(standard, Density(1.0));
    drawn_1x.merge(WallSizes(Density(1.0)));
    ASSERT_TRUE(standard.Glyphs().Save(file)) << "nothing new, but sizes of 2x to drop";
    EXPECT_EQ(SizesIn(file, Density(1.0)), drawn_1x);
}

} // namespace
} // namespace sorvane
