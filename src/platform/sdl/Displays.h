// Where the displays are, as SDL reports them. Needs SDL's video started.
#pragma once

#include <SDL_rect.h>

namespace sorvane {

// The bounds of the display under the pointer (the first display when the pointer is on none).
SDL_Rect PointerDisplayBounds();

// The smallest rectangle that holds every display: the whole desktop across all monitors.
// Sets display_count to the number of displays whose bounds are known.
SDL_Rect AllDisplaysBounds(int& display_count);

} // namespace sorvane
