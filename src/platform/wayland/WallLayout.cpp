#include "platform/wayland/WallLayout.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace sorvane {

namespace {

constexpr double FractionalDenominator = 120.0;

int Rounded(double value) { return static_cast<int>(std::clamp(std::lround(value), 0L, long{INT_MAX})); }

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
    return {Rounded(width * scale.buffer_scale), Rounded(height * scale.buffer_scale)};
}

Wall LayOutWall(const std::vector<OutputArea>& outputs, std::optional<double> user_scale)
{
    Wall wall;
    if (outputs.empty())
        return wall;
    double densest = 0.0;
    int left = INT_MAX, top = INT_MAX;
    for (const OutputArea& output : outputs) {
        densest = std::max(densest, output.buffer_scale);
        left = std::min(left, output.x);
        top = std::min(top, output.y);
    }
    // Pixels of the rain per logical unit of the compositor.
    const double factor = user_scale && *user_scale > 0.0 ? densest / *user_scale : 1.0;
    for (const OutputArea& output : outputs) {
        WallPanel panel;
        panel.x = Rounded((static_cast<double>(output.x) - left) * factor);
        panel.y = Rounded((static_cast<double>(output.y) - top) * factor);
        panel.density = output.buffer_scale / factor;
        wall.width = std::max(wall.width, panel.x + Rounded(output.width * factor));
        wall.height = std::max(wall.height, panel.y + Rounded(output.height * factor));
        wall.panels.push_back(panel);
    }
    return wall;
}

} // namespace sorvane
