// How the monitors' rains are laid out: plain arithmetic on what a platform reports of its
// monitors, apart from every platform, so that the decisions can be tested with tables.
//
// By default each monitor shows a rain of its own, laid out to that monitor as the rain lays itself
// out to one screen: its logical screen is the monitor's pixels over its density, and it is drawn at
// that density. Spanned, one rain covers all of them, and each monitor draws its part of it at its
// own density, so that a 1x and a 2x monitor side by side are both sharp.
//
// The user's -scale stands for the densest monitor; the others keep their density's proportion to
// it, so that spanned monitors still meet edge to edge. On a desktop of one density (X11), every
// monitor then draws at that scale.
#pragma once

#include "common/Density.h"
#include "common/Rect.h"

#include <optional>
#include <vector>

namespace sorvane {

enum class Spread {
    PerMonitor, // a rain on each monitor
    Span,       // one rain over the union of the monitors
};

// What the places of a platform's monitors are given in.
enum class DesktopUnits {
    // X11 and Windows: each monitor's place and size in its own pixels. Where monitors differ in
    // density the pixels of one are not those of the next, so a spanned layout keeps each monitor
    // against its neighbours rather than at its pixel position.
    Pixels,
    // Wayland: the compositor's logical units, the same for every output; an output shows
    // `density` of its pixels for one unit.
    Logical,
};

struct Monitor {
    Rect area;            // in the desktop's units
    double density = 1.0; // its own pixels per standard (96 dpi) pixel: dpi / 96, or the buffer scale
};

struct RainScreen {
    int width = 0; // in standard pixels
    int height = 0;
};

struct MonitorPanel {
    int rain = 0; // the rain it shows, an index into ScreenLayout::rains
    int x = 0;    // its top-left corner on that rain's screen, in the rain's pixels
    int y = 0;
    Density density; // the monitor's pixels for one of the rain's
};

struct ScreenLayout {
    std::vector<RainScreen> rains;
    std::vector<MonitorPanel> panels; // one for each monitor, in their order
};

ScreenLayout LayOutScreens(const std::vector<Monitor>& monitors, DesktopUnits units, Spread spread,
                           std::optional<double> user_scale);

} // namespace sorvane
