#include "platform/canvas/CanvasForm.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace sorvane {

int LogicalPixels(int physical, double scale)
{
    if (scale == 1.0)
        return physical;
    return static_cast<int>(std::lround(physical / scale));
}

int PhysicalPixels(int logical, double scale)
{
    if (scale == 1.0)
        return logical;
    // The rain's positions run far off screen for bright pixels of wide images; keep them ints.
    return static_cast<int>(std::clamp(std::nearbyint(logical * scale), double{INT_MIN}, double{INT_MAX}));
}

} // namespace sorvane
