#include "platform/wayland/WallLayout.h"

#include <algorithm>
#include <climits>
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

Wall LayOutWall(const std::vector<OutputArea>& outputs, std::optional<double> user_scale)
{
    Wall wall;
    if (outputs.empty())
        return wall;
    double densest = 0.0;
    int left = INT_MAX, top = INT_MAX;
    for (const OutputArea& output : outputs) {
        densest = std::max(densest, output.buffer_scale);
        left = std::min(left, output.area.x);
        top = std::min(top, output.area.y);
    }
    // The compositor's logical units are the rain's pixels at this density: one without the user's
    // scale; with it, the densest output draws at that scale.
    const Density units = user_scale && *user_scale > 0.0 ? Density(*user_scale / densest) : Density();
    for (const OutputArea& output : outputs) {
        WallPanel panel;
        panel.x = units.Logical(output.area.x - left);
        panel.y = units.Logical(output.area.y - top);
        panel.density = Density(output.buffer_scale * units.Scale());
        wall.width = std::max(wall.width, panel.x + units.Logical(output.area.width));
        wall.height = std::max(wall.height, panel.y + units.Logical(output.area.height));
        wall.panels.push_back(panel);
    }
    return wall;
}

} // namespace sorvane
