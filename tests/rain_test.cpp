// The rain: stamps, the column life, the frame budget and the flash.
#include "Fakes.h"
#include "RainFixture.h"
#include "depth/SampleImages.h"

#include "rain/Rain.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <utility>

namespace sorvane {
namespace {

using testing::Call;
using testing::FakeServices;
using testing::FlatMap;
using testing::RainFixture;
using testing::RecordingForm;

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

TEST(Stamps, GlyphCodesAreEveryCodeFrom32To231)
{
    // 4000 draws over 200 codes: with a fixed seed, every code comes up (the chance that one is
    // missed at random is below 1e-8), so a range cut or widened at either end shows.
    RainFixture f(1024, 768);
    f.UseMap(FlatMap(1, 1, 100));
    for (int i = 0; i < 4000; ++i)
        StampGlyph(f.rain, 0, 0);
    std::set<int> codes;
    for (const auto& text : f.form.Texts()) {
        ASSERT_EQ(text.text.size(), 1u);
        codes.insert(static_cast<unsigned char>(text.text[0]));
    }
    EXPECT_EQ(*codes.begin(), 32);
    EXPECT_EQ(*codes.rbegin(), 231);
    EXPECT_EQ(codes.size(), 200u); // none between missed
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

TEST(Stamps, EraserWipesItsRowWithThatRowsGrayAndSitsUpToTwoPixelsLower)
{
    // A 64 x 64 map on a screen 1024 pixels wide: 240 twips a column and a row. The eraser at
    // value v wipes row v - 65; its depth term takes the row below, so it lands a little lower
    // than the glyph (depth / 15 pixels).
    struct Case {
        int column;
        int value;
        int gray;
        int x;
        int y;
        float points;
    } cases[] = {
        {0, 65, 0, 0, 0, 4.015625f},        // row 0, no depth
        {7, 66, 90, 95, -4, 5.421875f},     // row 1: the glyph there is at y -5
        {33, 100, 18, 528, 561, 4.296875f}, // row 35
        {63, 128, 255, 1067, 1068, 8.0f},   // row 63, the last: the glyph there is at y 1067
    };
    RainFixture f(1024, 768);
    DepthMap map = FlatMap(64, 64, 0);
    for (const auto& c : cases)
        map.Pixels[std::size_t(c.value - 65) * 64 + c.column] = std::uint8_t(c.gray);
    f.UseMap(map);
    for (const auto& c : cases) {
        f.form.calls.clear();
        StampEraser(f.rain, c.column, c.value);
        auto texts = f.form.Texts();
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_EQ(texts[0].x, c.x) << c.column << "," << c.value;
        EXPECT_EQ(texts[0].y, c.y) << c.column << "," << c.value;
        EXPECT_EQ(f.form.calls[2].value, c.points) << c.column << "," << c.value;
    }

    // A wide map (8 x 2, 1920 twips a column and a row) with a bright second row: the eraser of
    // row 1 reads row 1, not the pixel a square map's stride would give, and lands just below
    // the glyph of row 1.
    DepthMap wide = FlatMap(8, 2, 0);
    std::fill(wide.Pixels.begin() + 8, wide.Pixels.end(), 255);
    f.UseMap(wide);
    f.form.calls.clear();
    StampGlyph(f.rain, 3, 1);
    StampEraser(f.rain, 3, 2 + 1 + 1);
    auto texts = f.form.Texts();
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(std::make_pair(texts[0].x, texts[0].y), std::make_pair(382, 128));
    EXPECT_EQ(std::make_pair(texts[1].x, texts[1].y), std::make_pair(382, 130));
    auto sizes = std::count_if(f.form.calls.begin(), f.form.calls.end(),
                               [](const Call& call) { return call.what == "size" && call.value == 8.0; });
    EXPECT_EQ(sizes, 2); // both read the bright row
}

TEST(ImageCycle, ScalesColumnsAndRowsByTheWindowWidthOverTheMapWidth)
{
    struct Case {
        int window_width;
        int window_height;
        int map_width;
        int map_height;
        double scale;
    } cases[] = {
        {1024, 768, 256, 256, 60.0},     {640, 480, 100, 50, 96.0}, // rows as columns, whatever the heights
        {1920, 1080, 4096, 8, 7.03125},  {16, 16, 120, 2, 2.0},
        {16, 16, 241, 2, 240.0 / 241.0}, {16, 16, 240, 2, 0.0}, // as wide as the window in twips
    };
    for (const auto& c : cases) {
        RainFixture f(c.window_width, c.window_height);
        f.UseMap(FlatMap(c.map_width, c.map_height, 0));
        EXPECT_EQ(f.rain.ColumnScale, c.scale) << c.map_width << " on " << c.window_width;
        EXPECT_EQ(f.rain.RowScale, c.scale) << c.map_width << " on " << c.window_width;
    }

    // With no scale and no depth every stamp lands in the corner.
    RainFixture f(16, 16);
    f.UseMap(FlatMap(240, 2, 0));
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

TEST(ColumnLife, AWaitingColumnStartsOnTheNineHighestOfAThousandDraws)
{
    // The first seed whose first draw from 0 to 999 is each value, found through the program's
    // own generator; a one-column frame makes exactly that draw for its column.
    std::map<int, std::int64_t> seed_for_draw;
    for (std::int64_t seed = 0; seed_for_draw.size() < 1000; ++seed)
        seed_for_draw.emplace(Random(seed).Below(1000), seed);

    constexpr int H = 4;
    RainFixture f(1024, 768);
    f.UseMap(FlatMap(1, H, 100));
    f.rain.FrameBudget = 1 << 30;
    for (int waiting : {-1, H}) { // idle, parked
        std::set<int> starting_draws;
        for (const auto& [draw, seed] : seed_for_draw) {
            f.rain.DropRows[0] = waiting;
            f.random.Seed(seed);
            RunFrame(f.rain);
            if (f.rain.DropRows[0] != waiting) {
                EXPECT_EQ(f.rain.DropRows[0], waiting + 1) << "draw " << draw;
                starting_draws.insert(draw);
            }
        }
        EXPECT_EQ(starting_draws, (std::set<int>{991, 992, 993, 994, 995, 996, 997, 998, 999}))
            << "waiting at " << waiting;
    }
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
        int frames = 0;
        Random before_last_frame = f.random;
        for (bool flashed = false; !flashed; ++frames) {
            before_last_frame = f.random;
            flashed = RunFrame(f.rain);
        }
        EXPECT_EQ(frames, budget + 1);
        EXPECT_EQ(f.rain.frame_counter, 0);
        EXPECT_EQ(f.services.pauses, budget + 1);

        // The frame's end: events, pause, flash colour, events, black, events.
        std::vector<Call> tail(f.form.calls.end() - 5, f.form.calls.end());
        EXPECT_EQ(Kinds(tail), (std::vector<std::string>{"events", "back", "events", "back", "events"}));
        // The colour is the draw after the last frame's one chance draw: floor(random x 65536).
        before_last_frame.Below(ChanceRange);
        EXPECT_EQ(tail[1].value, double(before_last_frame.Below(FlashColours)));
        EXPECT_EQ(tail[3].value, 0.0);
    }
}

TEST(ImageCycle, PicksLoadsScalesAndDrawsABudget)
{
    RainFixture f(1024, 768);
    auto sample = MakeSampleImages().front();
    f.folder.Write(sample.name, sample.bmp);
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
    EXPECT_GT(budgets.size(), 40u); // seeds differ, so do budgets
}

TEST(ImageCycle, BudgetsReachFromZeroTo998)
{
    // The clock reading H:00:01 seeds the generator with H. Among a million hours, the ones whose
    // first draw is the lowest and the highest real (within about 1e-6 of 0 and of 1) give the
    // shortest and the longest image: 1 and 999 frames.
    std::int64_t lowest = 1, highest = 1;
    double lowest_draw = 1.0, highest_draw = 0.0;
    for (std::int64_t seed = 1; seed < 1000000; ++seed) {
        double draw = Random(seed).Next();
        if (draw < lowest_draw)
            lowest = seed, lowest_draw = draw;
        if (draw > highest_draw)
            highest = seed, highest_draw = draw;
    }
    RainFixture f(1024, 768);
    f.UseMap(FlatMap(1, 1, 0));
    for (auto [seed, budget] : {std::pair{lowest, 0}, std::pair{highest, 998}}) {
        f.services.times = {std::to_string(seed) + ":00:01"};
        BeginImageCycle(f.rain);
        EXPECT_EQ(f.rain.FrameBudget, budget) << "clock " << f.services.times.front();
    }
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

} // namespace
} // namespace sorvane
