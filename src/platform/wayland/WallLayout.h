// Where each output's part of the one rain lies, and at what density each surface draws: plain
// arithmetic on what the compositor reports, kept apart from the protocol so that it can be tested.
//
// The rain's area is the union of the outputs' logical rectangles. Without the user's -scale, one
// pixel of the rain is one logical unit of the compositor, and each surface draws at its own
// buffer scale: a 1x and a 2x output side by side are both sharp. With -scale S, the densest
// output draws at S and the others in proportion, so that the outputs still meet edge to edge.
#pragma once

#include "common/Density.h"
#include "common/Rect.h"

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace sorvane {

// How a surface's buffer maps onto it.
struct SurfaceScale {
    double buffer_scale = 1.0; // buffer pixels per logical unit
    int integer_scale = 1;     // what wl_surface.set_buffer_scale gets
    bool viewport = false;     // a fractional scale: the buffer is shown through wp_viewport
    bool operator==(const SurfaceScale&) const = default;
};

// The compositor's preferred fractional scale (in 120ths; 0 when it sent none, or there is no
// viewporter to show such a buffer) wins; else the integer scale (the surface's preferred buffer
// scale, or its output's wl_output.scale; 1 when neither is known).
SurfaceScale PickSurfaceScale(std::uint32_t fractional_120, int integer_scale);

// The buffer's size in pixels for a surface of width x height logical units: multiplied and
// rounded to the nearest, as the fractional-scale protocol asks.
std::pair<int, int> BufferSize(int width, int height, const SurfaceScale& scale);

// One output's surface: its place and size in the compositor's logical units, and its buffer's
// pixels per unit.
struct OutputArea {
    Rect area;
    double buffer_scale = 1.0;
};

struct WallPanel {
    int x = 0; // the surface's top-left corner on the rain's area, in the rain's pixels
    int y = 0;
    Density density; // buffer pixels per pixel of the rain
};

struct Wall {
    int width = 0; // the rain's area, in its pixels
    int height = 0;
    std::vector<WallPanel> panels; // one per output, in their order
};

Wall LayOutWall(const std::vector<OutputArea>& outputs, std::optional<double> user_scale);

} // namespace sorvane
