// How each surface's buffer maps onto its output: plain arithmetic on what the compositor reports,
// kept apart from the protocol so that it can be tested. Where each output's rain lies is the
// shared layout's (platform/layout/ScreenLayout.h), in the compositor's logical units.
#pragma once

#include "common/Density.h"

#include <cstdint>
#include <utility>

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

} // namespace sorvane
