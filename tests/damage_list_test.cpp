// Tests of the one damage list: areas come back as they were added, clipped to the bounds, up to
// MostAreas of them; past that, as the 16 x 16 tiles that hold them, coalesced into runs across and
// runs exactly below one another extended downwards; everything changed is the whole bounds once.
#include "platform/canvas/DamageList.h"

#include "RectPrinting.h"

#include <gtest/gtest.h>

#include <vector>

namespace sorvane {
namespace {

using Rects = std::vector<Rect>;

TEST(DamageList, UpToItsLimitAreasComeBackAsAdded)
{
    struct Case {
        const char* what;
        Rects added;
        bool all = false;
        Rects expected;
    };
    Rects limit;
    for (int i = 0; i < static_cast<int>(DamageList::MostAreas); ++i)
        limit.push_back({i % 90, i / 90 % 60, 1, 1});
    const Case cases[] = {
        {"nothing", {}, false, {}},
        {"each area as added, overlapping ones too",
         {{17, 33, 1, 1}, {15, 15, 6, 11}, {16, 16, 2, 2}},
         false,
         {{17, 33, 1, 1}, {15, 15, 6, 11}, {16, 16, 2, 2}}},
        {"clipped, and off the bounds or empty left out",
         {{90, 60, 50, 50}, {-40, 10, 30, 30}, {20, 20, 0, 9}, {-3, -2, 5, 5}, {0, 70, 10, 10}},
         false,
         {{90, 60, 10, 10}, {0, 0, 2, 3}}},
        {"exactly as many as the limit", limit, false, limit},
        {"everything", {{17, 33, 1, 1}}, true, {{0, 0, 100, 70}}},
    };
    for (const Case& c : cases) {
        DamageList list;
        list.Resize(100, 70);
        list.Add(c.added);
        if (c.all) {
            list.AddAll();
            list.Add(Rect{1, 1, 5, 5});
        }
        EXPECT_EQ(list.Empty(), c.expected.empty()) << c.what;
        EXPECT_EQ(list.Take(), c.expected) << c.what;
        EXPECT_TRUE(list.Empty()) << c.what;
        EXPECT_TRUE(list.Take().empty()) << c.what << ": taken once";
    }
}

TEST(DamageList, PastItsLimitAreasComeBackAsTheirTilesCoalesced)
{
    struct Case {
        const char* what;
        int width, height;
        Rects added; // each added again and again, past the limit
        Rects expected;
    };
    const Case cases[] = {
        {"one pixel", 100, 70, {{17, 33, 1, 1}}, {{16, 32, 16, 16}}},
        {"across a tile's edge", 100, 70, {{15, 15, 2, 2}}, {{0, 0, 32, 32}}},
        {"clipped at the bounds, which are not on a tile's edge",
         100,
         70,
         {{90, 60, 50, 50}},
         {{80, 48, 20, 22}}},
        {"off the bounds and empty: never past the limit",
         100,
         70,
         {{-40, 10, 30, 30}, {200, 0, 5, 5}, {20, 20, 0, 9}},
         {}},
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
        // those steps, on wide bounds.
        {"on wide bounds",
         1920,
         20,
         {{7 * 16, 0, 1, 1}, {8 * 16, 0, 1, 1}, {16 * 16, 0, 1, 1}, {119 * 16, 19, 1, 1}},
         {{112, 0, 32, 16}, {256, 0, 16, 16}, {1904, 16, 16, 4}}},
    };
    for (const Case& c : cases) {
        DamageList list;
        list.Resize(c.width, c.height);
        for (std::size_t i = 0; i <= DamageList::MostAreas; ++i)
            list.Add(c.added);
        EXPECT_EQ(list.Take(), c.expected) << c.what;
        EXPECT_TRUE(list.Take().empty()) << c.what << ": taken once";
    }
}

TEST(DamageList, EachTakeStartsAfreshAndNewBoundsStartEmpty)
{
    Rects many;
    for (std::size_t i = 0; i <= DamageList::MostAreas; ++i)
        many.push_back({static_cast<int>(i % 90), static_cast<int>(i / 90 % 60), 1, 1});
    DamageList list;
    list.AddAll();
    EXPECT_TRUE(list.Empty()) << "no bounds yet";
    list.Resize(100, 70);
    list.Add(many);
    EXPECT_EQ(list.Take(), (Rects{{0, 0, 96, 16}})) << "the areas of the one past the limit too";
    list.Add({50, 50, 3, 3});
    EXPECT_EQ(list.Take(), (Rects{{50, 50, 3, 3}})) << "areas again after the tiles were taken";
    list.Add(many);
    list.Resize(100, 70);
    EXPECT_TRUE(list.Empty()) << "new bounds start with nothing in the list";
    list.AddAll();
    list.Resize(40, 40);
    list.Add({30, 30, 20, 20});
    EXPECT_EQ(list.Take(), (Rects{{30, 30, 10, 10}})) << "clipped to the new bounds";
}

} // namespace
} // namespace sorvane
