// The smallest rectangle that holds a list of rectangles, for the several kinds of rectangle the
// back ends keep (areas changed, monitors): any type with int fields x, y, width and height.
#pragma once

#include <algorithm>
#include <vector>

namespace sorvane {

// The list must not be empty.
template <typename Rect> Rect BoundsOf(const std::vector<Rect>& rects)
{
    int left = rects.front().x, top = rects.front().y;
    int right = left + rects.front().width, bottom = top + rects.front().height;
    for (const Rect& rect : rects) {
        left = std::min(left, rect.x);
        top = std::min(top, rect.y);
        right = std::max(right, rect.x + rect.width);
        bottom = std::max(bottom, rect.y + rect.height);
    }
    Rect bounds{};
    bounds.x = left;
    bounds.y = top;
    bounds.width = right - left;
    bounds.height = bottom - top;
    return bounds;
}

} // namespace sorvane
