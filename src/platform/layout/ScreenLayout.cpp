// The monitors' rains laid out: a rain each, or one over all of them.
#include "platform/layout/ScreenLayout.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace sorvane {

namespace {

// What each monitor draws at: its own density, or, with the user's scale, that scale for the
// densest and the others in proportion.
std::vector<double> DrawingDensities(const std::vector<Monitor>& monitors, std::optional<double> user_scale)
{
    double densest = 0.0;
    for (const Monitor& monitor : monitors)
        densest = std::max(densest, Density(monitor.density).Scale());
    std::vector<double> densities;
    for (const Monitor& monitor : monitors) {
        const double own = Density(monitor.density).Scale();
        densities.push_back(user_scale && *user_scale > 0.0 ? own * *user_scale / densest : own);
    }
    return densities;
}

// A monitor's pixels for one unit of the desktop.
double PixelsPerUnit(const Monitor& monitor, DesktopUnits units)
{
    return units == DesktopUnits::Pixels ? 1.0 : Density(monitor.density).Scale();
}

int Rounded(double value)
{
    return static_cast<int>(std::clamp(std::round(value), double{INT_MIN}, double{INT_MAX}));
}

// Where each monitor's edge falls on the spanned rain, along one axis. In logical units that is the
// unit over the rain's pixels for one. In pixels, the axis is cut at every monitor's edges, and each
// piece counts at the density of the densest monitor over it (a gap, at the densest of all), so that
// monitors that meet in pixels meet on the rain.
class SpanAxis {
  public:
    SpanAxis(const std::vector<Monitor>& monitors, const std::vector<double>& densities, DesktopUnits units,
             bool across)
        : units_(units)
    {
        for (const Monitor& monitor : monitors) {
            edges_.push_back(Start(monitor.area, across));
            edges_.push_back(Start(monitor.area, across) + Length(monitor.area, across));
        }
        std::sort(edges_.begin(), edges_.end());
        edges_.erase(std::unique(edges_.begin(), edges_.end()), edges_.end());
        const double densest = *std::max_element(densities.begin(), densities.end());
        if (units_ == DesktopUnits::Logical) {
            // The units are the same on every output: the rain's pixels are units over this.
            unit_ = densest / Density(MaxOwn(monitors)).Scale();
            return;
        }
        positions_.push_back(0.0);
        for (std::size_t piece = 0; piece + 1 < edges_.size(); ++piece) {
            double over = 0.0;
            for (std::size_t i = 0; i < monitors.size(); ++i) {
                const long long start = Start(monitors[i].area, across);
                if (start <= edges_[piece] && start + Length(monitors[i].area, across) >= edges_[piece + 1])
                    over = std::max(over, densities[i]);
            }
            positions_.push_back(positions_.back() + static_cast<double>(edges_[piece + 1] - edges_[piece]) /
                                                         (over > 0 ? over : densest));
        }
    }

    // The rain's position of a desktop coordinate that is one of the monitors' edges.
    int At(long long edge) const
    {
        if (units_ == DesktopUnits::Logical)
            return Rounded(static_cast<double>(edge - edges_.front()) / unit_);
        const auto found = std::lower_bound(edges_.begin(), edges_.end(), edge);
        return Rounded(positions_[static_cast<std::size_t>(found - edges_.begin())]);
    }

    static long long Start(const Rect& area, bool across) { return across ? area.x : area.y; }
    static long long Length(const Rect& area, bool across) { return across ? area.width : area.height; }

  private:
    static double MaxOwn(const std::vector<Monitor>& monitors)
    {
        double densest = 0.0;
        for (const Monitor& monitor : monitors)
            densest = std::max(densest, Density(monitor.density).Scale());
        return densest;
    }

    DesktopUnits units_;
    std::vector<long long> edges_;
    std::vector<double> positions_; // at each edge, in the rain's pixels
    double unit_ = 1.0;             // logical units: units for one of the rain's pixels
};

} // namespace

ScreenLayout LayOutScreens(const std::vector<Monitor>& monitors, DesktopUnits units, Spread spread,
                           std::optional<double> user_scale)
{
    ScreenLayout layout;
    if (monitors.empty())
        return layout;
    const std::vector<double> densities = DrawingDensities(monitors, user_scale);

    if (spread == Spread::PerMonitor) {
        for (std::size_t i = 0; i < monitors.size(); ++i) {
            // The monitor's pixels, over what it draws at.
            const double pixels = PixelsPerUnit(monitors[i], units) / densities[i];
            layout.rains.push_back(
                {Rounded(monitors[i].area.width * pixels), Rounded(monitors[i].area.height * pixels)});
            layout.panels.push_back({static_cast<int>(i), 0, 0, Density(densities[i])});
        }
        return layout;
    }

    const SpanAxis across(monitors, densities, units, true), down(monitors, densities, units, false);
    RainScreen rain;
    for (std::size_t i = 0; i < monitors.size(); ++i) {
        const Rect& area = monitors[i].area;
        MonitorPanel panel{0, across.At(area.x), down.At(area.y), Density(densities[i])};
        const double pixels = PixelsPerUnit(monitors[i], units) / densities[i];
        rain.width = std::max(rain.width, panel.x + Rounded(area.width * pixels));
        rain.height = std::max(rain.height, panel.y + Rounded(area.height * pixels));
        layout.panels.push_back(panel);
    }
    layout.rains.push_back(rain);
    return layout;
}

} // namespace sorvane
