// Tests of the record of changes: areas marked become the 16 x 16 tiles that hold them, clipped to
// the canvas, and come back as few rectangles: runs of tiles across, and a run exactly below
// another extending it downwards. Beside the tiles, the areas as marked, up to a number.
#include "platform/canvas/ChangeRecord.h"

#include "RectPrinting.h"

#include <gtest/gtest.h>

#include <vector>

namespace sorvane {
namespace {

TEST(ChangeRecord, MarkedAreasComeBackAsTheirTilesCoalesced)
{
    struct Case {
        const char* what;
        int width, height;
        std::vector<Rect> marked;
        std::vector<Rect> expected;
    };
    const Case cases[] = {
        {"nothing", 100, 70, {}, {}},
        {"one pixel", 100, 70, {{17, 33, 1, 1}}, {{16, 32, 16, 16}}},
        {"across a tile's edge", 100, 70, {{15, 15, 2, 2}}, {{0, 0, 32, 32}}},
        {"clipped at the canvas's edges, which are not on a tile's",
         100,
         70,
         {{90, 60, 50, 50}},
         {{80, 48, 20, 22}}},
        {"off the canvas", 100, 70, {{-40, 10, 30, 30}, {200, 0, 5, 5}, {0, 70, 10, 10}}, {}},
        {"empty", 100, 70, {{20, 20, 0, 9}}, {}},
        {"two runs in a row, the first extended below",
         100,
         70,
         {{0, 0, 20, 20}, {64, 0, 10, 10}},
         {{0, 0, 32, 32}, {64, 0, 16, 16}}},
        {"a run below that is wider starts anew",
         100,
         70,
         {{0, 0, 10, 10}, {0, 16, 40, 4}},
         {{0, 0, 16, 16}, {0, 16, 48, 16}}},
        // Eight tiles at a time are passed over where none is marked: marks on either side of
        // those steps, on a wide canvas.
        {"on a wide canvas",
         1920,
         20,
         {{7 * 16, 0, 1, 1}, {8 * 16, 0, 1, 1}, {16 * 16, 0, 1, 1}, {119 * 16, 19, 1, 1}},
         {{112, 0, 32, 16}, {256, 0, 16, 16}, {1904, 16, 16, 4}}},
    };
    for (const Case& c : cases) {
        ChangeRecord record;
        record.Resize(c.width, c.height);
        for (const Rect& area : c.marked)
            record.Mark(area);
        EXPECT_EQ(record.Take(), c.expected) << c.what;
        EXPECT_TRUE(record.Take().empty()) << c.what << ": taken once";
    }
}

TEST(ChangeRecord, AllMarkedIsTheWholeCanvasOnce)
{
    ChangeRecord record;
    record.MarkAll();
    EXPECT_TRUE(record.Take().empty()) << "no canvas yet";
    record.Resize(33, 17);
    record.Mark({1, 1, 1, 1});
    record.MarkAll();
    record.Mark({20, 5, 3, 3});
    EXPECT_EQ(record.Take(), (std::vector<Rect>{{0, 0, 33, 17}}));
    EXPECT_TRUE(record.Take().empty());
    record.Mark({1, 1, 1, 1});
    record.Resize(40, 40);
    EXPECT_TRUE(record.Take().empty()) << "a new size starts with nothing marked";
}

TEST(ChangeRecord, AreasComeBackAsMarkedOrElseAsTiles)
{
    std::vector<Rect> many;
    for (std::size_t i = 0; i <= ChangeRecord::MostAreas; ++i)
        many.push_back({static_cast<int>(i % 90), static_cast<int>(i / 90 % 60), 1, 1});
    struct Case {
        const char* what;
        std::vector<Rect> marked;
        bool all = false;
        std::vector<Rect> expected;
    };
    const Case cases[] = {
        {"nothing", {}, false, {}},
        {"each area as marked, overlapping ones too",
         {{17, 33, 1, 1}, {15, 15, 6, 11}, {16, 16, 2, 2}},
         false,
         {{17, 33, 1, 1}, {15, 15, 6, 11}, {16, 16, 2, 2}}},
        {"clipped, and off the canvas or empty left out",
         {{90, 60, 50, 50}, {-40, 10, 30, 30}, {20, 20, 0, 9}, {-3, -2, 5, 5}},
         false,
         {{90, 60, 10, 10}, {0, 0, 2, 3}}},
        {"the whole canvas", {{17, 33, 1, 1}}, true, {{0, 0, 100, 70}}},
        {"one area too many: the tiles", many, false, {{0, 0, 96, 16}}},
    };
    for (const Case& c : cases) {
        ChangeRecord record;
        record.Resize(100, 70);
        for (const Rect& area : c.marked)
            record.Mark(area);
        if (c.all)
            record.MarkAll();
        EXPECT_EQ(record.TakeAreas(), c.expected) << c.what;
        EXPECT_TRUE(record.Take().empty() && record.TakeAreas().empty()) << c.what << ": taken once";
    }
    // Either take ends the record, and a record that overflowed keeps areas again after a take.
    ChangeRecord record;
    record.Resize(100, 70);
    record.Mark({1, 1, 1, 1});
    EXPECT_EQ(record.Take(), (std::vector<Rect>{{0, 0, 16, 16}}));
    EXPECT_TRUE(record.TakeAreas().empty());
    for (const Rect& area : many)
        record.Mark(area);
    record.TakeAreas();
    record.Mark({50, 50, 3, 3});
    EXPECT_EQ(record.TakeAreas(), (std::vector<Rect>{{50, 50, 3, 3}}));
    record.Mark({50, 50, 3, 3});
    record.Resize(100, 70);
    EXPECT_TRUE(record.TakeAreas().empty()) << "a new size starts with nothing marked";
}

} // namespace
} // namespace sorvane
