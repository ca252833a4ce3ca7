// The rain: stamps, the column life, the frame budget and the flash.
#include "Fakes.h"

#include "rain/Rain.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>

namespace sorvane {
namespace {

using testing::Call;
using testing::FakeServices;
using testing::FlatMap;
using testing::RecordingForm;

struct RainFixture {
    RainFixture(int window_width, int window_height) : form(window_width, window_height) {}

    // Sets the map and the scales as an image cycle would.
    void UseMap(DepthMap map)
    {
        rain.map = std::move(map);
        double width = form.Width();
        rain.ColumnScale = width == rain.map.Width ? 0.0 : width / rain.map.Width;
        rain.RowScale = rain.ColumnScale;
    }

    RecordingForm form;
    FakeServices services;
    Random random{1};
    Rain rain{form, services, random, "/images"};
};

TEST(Stamps, PositionsColoursAndSizesFollowTheGrayLevel)
{
    // A 256 x 256 map on a screen 1024 pixels wide: 60 twips a column and a row.
    struct Case {
        int gray;
        int column;
        int row;
        int x;
        int y;
    } cases[] = {
        {0, 0, 0, 0, 0},           {90, 0, 0, -85, -85},      {255, 0, 0, -242, -242},
        {0, 255, 255, 1020, 1020}, {255, 128, 128, 512, 512}, {9, 10, 20, 32, 73},
    };
    for (const auto& c : cases) {
        RainFixture f(1024, 768);
        f.UseMap(FlatMap(256, 256, c.gray));
        StampGlyph(f.rain, c.column, c.row);
        auto texts = f.form.Texts();
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_EQ(texts[0].x, c.x) << "gray " << c.gray;
        EXPECT_EQ(texts[0].y, c.y) << "gray " << c.gray;
        unsigned char code = static_cast<unsigned char>(texts[0].text.at(0));
        EXPECT_GE(code, 32);
        EXPECT_LE(code, 231);
    }

    EXPECT_EQ(GlyphColour(0), Rgb(5, 20, 5));
    EXPECT_EQ(GlyphColour(255), Rgb(0, 255, 0));
    EXPECT_EQ(GlyphColour(90), Rgb(0, 90, 0));
    EXPECT_EQ(FontSizeFor(0), 4.015625f);
    EXPECT_EQ(FontSizeFor(255), 8.0f);
    EXPECT_EQ(DepthFor(0), 0.0f);
    EXPECT_EQ(DepthFor(255), 28.333334f);

    // Halves go to the even neighbour.
    EXPECT_EQ(StampPosition(1, 22.5, 0, 0), 2);   // 1.5
    EXPECT_EQ(StampPosition(1, 37.5, 0, 0), 2);   // 2.5
    EXPECT_EQ(StampPosition(-1, 22.5, 0, 0), -2); // -1.5
    EXPECT_EQ(StampPosition(1, 7.5, 0, 0), 0);    // 0.5
}

TEST(Stamps, GlyphSetsModeThirteenThenColourThenSizeThenDraws)
{
    RainFixture f(1024, 768);
    f.UseMap(FlatMap(256, 256, 255));
    StampGlyph(f.rain, 0, 0);
    std::vector<std::string> order;
    for (const auto& call : f.form.calls)
        order.push_back(call.what);
    EXPECT_EQ(order, (std::vector<std::string>{"mode", "fore", "size", "text"}));
    EXPECT_EQ(f.form.calls[0].value, 13);
    EXPECT_EQ(f.form.calls[1].value, Rgb(0, 255, 0));
    EXPECT_EQ(f.form.calls[2].value, 8.0);
}

TEST(Stamps, EraserIsBlackOpaqueHashesNearTheGlyphItWipes)
{
    RainFixture f(1024, 768);
    f.UseMap(FlatMap(256, 256, 255));
    StampEraser(f.rain, 0, 257); // row 0
    std::vector<std::string> order;
    for (const auto& call : f.form.calls)
        order.push_back(call.what);
    EXPECT_EQ(order, (std::vector<std::string>{"fore", "mode", "size", "text"}));
    EXPECT_EQ(f.form.calls[0].value, 0);
    EXPECT_EQ(f.form.calls[1].value, Opaque);
    auto texts = f.form.Texts();
    EXPECT_EQ(texts[0].text, "##");
    EXPECT_EQ(texts[0].x, -242);
    EXPECT_EQ(texts[0].y, -240);
}

// The eraser as first written: stride and row term taken from the height and the width.
std::pair<int, int> SquareEraserPosition(const Rain& rain, int c, int v)
{
    const DepthMap& map = rain.map;
    int W = map.Width, H = map.Height;
    int g = map.Pixels[(v - H - 1) * H + c];
    float depth = g > 0 ? float(g) / 9.0f : 0.0f;
    double x = (c * rain.ColumnScale + (c - W / 2.0) * depth) / 15;
    double y = ((v - W - 1) * rain.RowScale + (v - W - H / 2.0) * depth) / 15;
    return {int(std::nearbyint(x)), int(std::nearbyint(y))};
}

TEST(Stamps, EraserOnSquareMapsMatchesTheFirstFormulaAndFollowsRowsOnOthers)
{
    RainFixture f(1024, 768);
    DepthMap square = FlatMap(64, 64, 0);
    for (std::size_t i = 0; i < square.Pixels.size(); ++i)
        square.Pixels[i] = std::uint8_t((i * 37) % 256);
    f.UseMap(square);
    for (int v : {65, 66, 100, 128})
        for (int c : {0, 7, 33, 63}) {
            f.form.calls.clear();
            StampEraser(f.rain, c, v);
            auto texts = f.form.Texts();
            EXPECT_EQ(std::make_pair(texts[0].x, texts[0].y), SquareEraserPosition(f.rain, c, v))
                << c << "," << v;
        }

    // A wide map (8 x 2) with a bright second row: the eraser of row 1 reads row 1 and lands
    // just below the glyph of row 1.
    DepthMap wide = FlatMap(8, 2, 0);
    std::fill(wide.Pixels.begin() + 8, wide.Pixels.end(), 255);
    f.UseMap(wide);
    f.form.calls.clear();
    StampGlyph(f.rain, 3, 1);
    StampEraser(f.rain, 3, 2 + 1 + 1);
    auto texts = f.form.Texts();
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[1].x, texts[0].x);
    double glyph_y = (1 * f.rain.RowScale + (1 - 1.0) * (255 / 9.0f)) / 15;
    EXPECT_EQ(texts[1].y, int(std::nearbyint(glyph_y + (255 / 9.0f) / 15)));
    auto sizes = std::count_if(f.form.calls.begin(), f.form.calls.end(),
                               [](const Call& call) { return call.what == "size" && call.value == 8.0; });
    EXPECT_EQ(sizes, 2); // both read the bright row
}

TEST(Stamps, ScaleIsZeroWhenTheMapIsAsWideAsTheWindowInTwips)
{
    RainFixture f(16, 16); // 240 twips wide
    f.UseMap(FlatMap(240, 2, 0));
    EXPECT_EQ(f.rain.ColumnScale, 0.0);
    for (int c : {0, 1, 100, 239})
        StampGlyph(f.rain, c, 1);
    for (const auto& text : f.form.Texts())
        EXPECT_EQ(std::make_pair(text.x, text.y), std::make_pair(0, 0));
}

TEST(ColumnLife, GoesIdleFallingParkedErasingIdle)
{
    constexpr int H = 4;
    RainFixture f(1024, 768);
    f.UseMap(FlatMap(1, H, 100));
    f.rain.FrameBudget = 1 << 30;
    std::set<std::pair<int, int>> transitions;
    int previous = f.rain.DropRows[0];
    for (int frame = 0; frame < 20000; ++frame) {
        f.form.calls.clear();
        RunFrame(f.rain);
        int value = f.rain.DropRows[0];
        if (previous == -1)
            ASSERT_TRUE(value == -1 || value == 0);
        else if (previous == H)
            ASSERT_TRUE(value == H || value == H + 1);
        else if (previous == 2 * H)
            ASSERT_EQ(value, -1);
        else
            ASSERT_EQ(value, previous + 1);

        auto texts = f.form.Texts();
        if (value < 0 || value == H) {
            ASSERT_TRUE(texts.empty()) << value;
        } else {
            ASSERT_EQ(texts.size(), 1u);
            ASSERT_EQ(texts[0].text == "##", value > H) << value;
        }
        transitions.insert({previous, value});
        previous = value;
    }
    // Every step of the life was seen: idle stays and starts, parked stays and starts erasing.
    for (auto step : {std::pair{-1, -1}, {-1, 0}, {0, 1}, {H - 1, H}, {H, H}, {H, H + 1}, {2 * H, -1}})
        EXPECT_TRUE(transitions.count(step)) << step.first << "->" << step.second;
}

TEST(ColumnLife, LeftoversFromOtherImagesCarryOn)
{
    RainFixture f(1024, 768);
    f.UseMap(FlatMap(2, 3, 50)); // H = 3
    f.rain.FrameBudget = 100;
    f.rain.DropRows[0] = 9; // from a taller image: above 2H
    f.rain.DropRows[1] = 4; // erasing row 0
    f.rain.DropRows[2] = 7; // past the narrower map
    f.rain.DropRows[65535] = 123;
    RunFrame(f.rain);
    EXPECT_EQ(f.rain.DropRows[0], -1);
    EXPECT_EQ(f.rain.DropRows[1], 5);
    EXPECT_EQ(f.rain.DropRows[2], 7);
    EXPECT_EQ(f.rain.DropRows[65535], 123);
    auto texts = f.form.Texts();
    ASSERT_EQ(texts.size(), 1u); // only column 1's eraser
    EXPECT_EQ(texts[0].text, "##");
}

std::vector<std::string> Kinds(const std::vector<Call>& calls)
{
    std::vector<std::string> kinds;
    for (const auto& call : calls)
        kinds.push_back(call.what);
    return kinds;
}

TEST(ImageCycle, FlashesAfterBudgetPlusOneFrames)
{
    for (int budget : {0, 1, 4}) {
        RainFixture f(1024, 768);
        f.UseMap(FlatMap(1, 1, 0));
        f.rain.DropRows[0] = 1; // parked: draws nothing until its chance comes
        f.rain.FrameBudget = budget;
        int frames = 1;
        while (!RunFrame(f.rain))
            ++frames;
        EXPECT_EQ(frames, budget + 1);
        EXPECT_EQ(f.rain.frame_counter, 0);
        EXPECT_EQ(f.services.pauses, budget + 1);

        // The frame's end: events, pause, flash colour, events, black, events.
        std::vector<Call> tail(f.form.calls.end() - 5, f.form.calls.end());
        EXPECT_EQ(Kinds(tail), (std::vector<std::string>{"events", "back", "events", "back", "events"}));
        EXPECT_LT(tail[1].value, 65536.0);
        EXPECT_EQ(tail[3].value, 0.0);
    }
}

TEST(ImageCycle, PicksLoadsScalesAndDrawsABudget)
{
    auto dir = ::testing::TempDir() + "sorvane-cycle";
    std::filesystem::create_directories(dir);
    auto sample = MakeSampleImages().front();
    std::ofstream(dir + "/" + sample.name, std::ios::binary)
        .write(reinterpret_cast<const char*>(sample.bmp.data()), std::streamsize(sample.bmp.size()));

    RainFixture f(1024, 768);
    f.rain.ImageFolder = dir;
    f.services.entries = {{sample.name, true}};
    std::set<int> budgets;
    for (int i = 0; i < 50; ++i) {
        f.services.times = {"13:45:" + std::to_string(10 + i)};
        BeginImageCycle(f.rain);
        budgets.insert(f.rain.FrameBudget);
    }
    EXPECT_EQ(f.rain.map.Width, 256);
    EXPECT_EQ(f.rain.ColumnScale, 60.0);
    EXPECT_EQ(f.rain.RowScale, 60.0);
    EXPECT_GE(*budgets.begin(), 0);
    EXPECT_LE(*budgets.rbegin(), 998);
    EXPECT_GT(budgets.size(), 40u); // seeds differ, so do budgets
    std::filesystem::remove_all(dir);
}

TEST(RunRain, StartsShownMaximizedWithAllColumnsIdle)
{
    RainFixture f(1024, 768);
    f.rain.DropRows.assign(ColumnCount, 5);
    f.form.on_events = [&] { throw ProgramEnd{0}; };
    EXPECT_THROW(StartRain(f.rain), ProgramEnd);
    EXPECT_EQ(Kinds(f.form.calls), (std::vector<std::string>{"show", "maximize", "events"}));

    f.form.on_events = nullptr;
    StartRain(f.rain);
    EXPECT_EQ(std::count(f.rain.DropRows.begin(), f.rain.DropRows.end(), -1), ColumnCount);
}

TEST(BackgroundMode, GlyphsAreTransparentUntilTheFirstEraser)
{
    RainFixture f(1024, 768);
    f.UseMap(FlatMap(4, 4, 30));
    StampGlyph(f.rain, 0, 0);
    StampGlyph(f.rain, 1, 0);
    StampEraser(f.rain, 0, 5);
    StampGlyph(f.rain, 2, 0);
    auto texts = f.form.Texts();
    ASSERT_EQ(texts.size(), 4u);
    EXPECT_EQ(texts[0].mode_in_force, Transparent);
    EXPECT_EQ(texts[1].mode_in_force, Transparent);
    EXPECT_EQ(texts[2].mode_in_force, Opaque);
    EXPECT_EQ(texts[3].mode_in_force, Opaque);
}

} // namespace
} // namespace sorvane
