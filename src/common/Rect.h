// The one rectangle every part of the program keeps: an area changed on a canvas, a monitor, an
// output's place on the desktop, a button. Sizes of 0 or less are empty. The edges are worked out in
// 64 bits, so rectangles far off screen (the rain's positions run far out for bright pixels) never
// overflow; a result that would not fit an int is clamped.
#pragma once

#include <algorithm>
#include <climits>
#include <cstddef>
#include <span>

namespace sorvane {

struct Rect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    long long Right() const { return static_cast<long long>(x) + width; }
    long long Bottom() const { return static_cast<long long>(y) + height; }
    bool Empty() const { return width <= 0 || height <= 0; }
    bool Contains(int point_x, int point_y) const
    {
        return !Empty() && point_x >= x && point_y >= y && point_x < Right() && point_y < Bottom();
    }
    bool operator==(const Rect&) const = default;
};

namespace rect_detail {
inline int Clamped(long long value)
{
    return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}
inline Rect FromEdges(long long left, long long top, long long right, long long bottom)
{
    return Rect{Clamped(left), Clamped(top), Clamped(right - left), Clamped(bottom - top)};
}
} // namespace rect_detail

// The smallest rectangle that holds both; an empty one adds nothing.
inline Rect Union(const Rect& a, const Rect& b)
{
    if (a.Empty())
        return b.Empty() ? Rect{} : b;
    if (b.Empty())
        return a;
    return rect_detail::FromEdges(std::min<long long>(a.x, b.x), std::min<long long>(a.y, b.y),
                                  std::max(a.Right(), b.Right()), std::max(a.Bottom(), b.Bottom()));
}

// What both cover; an empty rectangle (all zero) where they do not meet.
inline Rect Intersection(const Rect& a, const Rect& b)
{
    const long long left = std::max<long long>(a.x, b.x), top = std::max<long long>(a.y, b.y);
    const long long right = std::min(a.Right(), b.Right()), bottom = std::min(a.Bottom(), b.Bottom());
    if (a.Empty() || b.Empty() || right <= left || bottom <= top)
        return Rect{};
    return rect_detail::FromEdges(left, top, right, bottom);
}

// The smallest rectangle that holds them all: the desktop of several monitors, the damage of many
// small changes. Empty for no rectangles.
inline Rect BoundsOf(std::span<const Rect> rects)
{
    Rect bounds;
    for (const Rect& rect : rects)
        bounds = Union(bounds, rect);
    return bounds;
}

} // namespace sorvane
