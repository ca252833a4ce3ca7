// The one rectangle: union, intersection, bounds and the rectangle that holds a point, as the
// monitors of a desktop and the changed areas of a canvas use them.
#include "common/Rect.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

namespace sorvane {
namespace {

TEST(Rect, UnionAndIntersectionOfTwo)
{
    struct Case {
        const char* what;
        Rect a, b;
        Rect united, common;
    };
    const Case cases[] = {
        {"apart", {0, 0, 10, 10}, {20, 5, 5, 5}, {0, 0, 25, 10}, {}},
        {"touching edges share nothing", {0, 0, 10, 10}, {10, 0, 10, 10}, {0, 0, 20, 10}, {}},
        {"overlapping", {0, 0, 10, 10}, {5, 5, 10, 10}, {0, 0, 15, 15}, {5, 5, 5, 5}},
        {"one inside the other", {-5, -5, 20, 20}, {0, 0, 1, 1}, {-5, -5, 20, 20}, {0, 0, 1, 1}},
        {"an empty one adds nothing", {3, 4, 5, 6}, {100, 100, 0, 7}, {3, 4, 5, 6}, {}},
        {"negative sizes are empty", {3, 4, 5, 6}, {0, 0, -4, 9}, {3, 4, 5, 6}, {}},
        {"both empty", {}, {}, {}, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Union(c.a, c.b), c.united) << c.what;
        EXPECT_EQ(Union(c.b, c.a), c.united) << c.what;
        EXPECT_EQ(Intersection(c.a, c.b), c.common) << c.what;
        EXPECT_EQ(Intersection(c.b, c.a), c.common) << c.what;
    }
}

TEST(Rect, FarOffRectanglesDoNotOverflow)
{
    const Rect far{INT_MAX - 10, INT_MAX - 10, 100, 100};
    EXPECT_EQ(far.Right(), static_cast<long long>(INT_MAX) + 90);
    EXPECT_EQ(Intersection(far, Rect{0, 0, INT_MAX, INT_MAX}), (Rect{INT_MAX - 10, INT_MAX - 10, 10, 10}));
    EXPECT_EQ(Union(Rect{INT_MIN, 0, 10, 10}, far).width, INT_MAX);
    EXPECT_FALSE(far.Contains(INT_MIN, INT_MIN));
}

TEST(Rect, BoundsOfMonitorsIsTheDesktop)
{
    // Two monitors side by side, one lower and left of the origin.
    const std::vector<Rect> monitors = {{0, 0, 1920, 1080}, {1920, 0, 1280, 1024}, {-1024, 200, 1024, 768}};
    EXPECT_EQ(BoundsOf(monitors), (Rect{-1024, 0, 4224, 1080}));
    EXPECT_EQ(BoundsOf(std::vector<Rect>{}), Rect{});
    EXPECT_EQ(BoundsOf(std::vector<Rect>{{5, 6, 7, 8}}), (Rect{5, 6, 7, 8}));
}

} // namespace
} // namespace sorvane
