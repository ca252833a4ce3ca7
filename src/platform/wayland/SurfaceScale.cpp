// A surface's buffer scale and size.
#include "platform/wayland/SurfaceScale.h"

#include <algorithm>
#include <cmath>

namespace sorvane {

namespace {

constexpr double FractionalDenominator = 120.0;

} // namespace

SurfaceScale PickSurfaceScale(std::uint32_t fractional_120, int integer_scale)
{
    if (fractional_120 > 0)
        return SurfaceScale{fractional_120 / FractionalDenominator, 1, true};
    const int scale = std::max(integer_scale, 1);
    return SurfaceScale{static_cast<double>(scale), scale, false};
}

std::pair<int, int> BufferSize(int width, int height, const SurfaceScale& scale)
{
    if (!scale.viewport)
        return {width * scale.integer_scale, height * scale.integer_scale};
    const Density density(scale.buffer_scale);
    return {density.Physical(width), density.Physical(height)};
}

} // namespace sorvane
