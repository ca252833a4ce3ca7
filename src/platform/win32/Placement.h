// Where a window the saver opens over another goes: centred over it, and held inside the work area
// of the other's monitor, so that a picker opened from Form2 never runs off the screen. Plain
// rectangles in screen pixels, so that the rule can be tested anywhere.
#pragma once

#include "common/Rect.h"

#include <algorithm>

namespace sorvane {

namespace placement_detail {
// One axis: the start of a span of size centred over the owner's span, then inside the area's.
inline long long Place(long long size, long long owner_start, long long owner_size, long long area_start,
                       long long area_size)
{
    const long long centred = owner_start + (owner_size - size) / 2;
    return std::max(std::min(centred, area_start + area_size - size), area_start);
}
} // namespace placement_detail

// Whether a window larger than the work area may be made smaller (one with a sizing border).
enum class Sizing { Keep, ShrinkToFit };

// The window's place centred over owner, moved as little as takes to lie inside work_area. A
// window larger than work_area is made as large as it (ShrinkToFit), or starts at its left or top
// edge (Keep).
inline Rect PlaceOver(const Rect& window, const Rect& owner, const Rect& work_area,
                      Sizing sizing = Sizing::Keep)
{
    const long long width =
        sizing == Sizing::ShrinkToFit ? std::min(window.width, work_area.width) : window.width;
    const long long height =
        sizing == Sizing::ShrinkToFit ? std::min(window.height, work_area.height) : window.height;
    const long long left = placement_detail::Place(width, owner.x, owner.width, work_area.x, work_area.width);
    const long long top =
        placement_detail::Place(height, owner.y, owner.height, work_area.y, work_area.height);
    return rect_detail::FromEdges(left, top, left + width, top + height);
}

} // namespace sorvane
