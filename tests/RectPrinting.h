// Rectangles in test failures as "x,y w x h" rather than their bytes.
#pragma once

#include "common/Rect.h"

#include <ostream>

namespace sorvane {

inline void PrintTo(const Rect& rect, std::ostream* out)
{
    *out << rect.x << "," << rect.y << " " << rect.width << " x " << rect.height;
}

} // namespace sorvane
