#include "platform/sdl/Displays.h"

#include <SDL.h>

namespace sorvane {

SDL_Rect PointerDisplayBounds()
{
    int x = 0, y = 0;
    SDL_GetGlobalMouseState(&x, &y);
    SDL_Point pointer{x, y};
    SDL_Rect first{0, 0, 640, 480};
    for (int display = 0; display < SDL_GetNumVideoDisplays(); ++display) {
        SDL_Rect bounds;
        if (SDL_GetDisplayBounds(display, &bounds) != 0)
            continue;
        if (SDL_PointInRect(&pointer, &bounds))
            return bounds;
        if (display == 0)
            first = bounds;
    }
    return first;
}

SDL_Rect AllDisplaysBounds(int& display_count)
{
    SDL_Rect all{0, 0, 640, 480};
    display_count = 0;
    for (int display = 0; display < SDL_GetNumVideoDisplays(); ++display) {
        SDL_Rect bounds;
        if (SDL_GetDisplayBounds(display, &bounds) != 0 || SDL_RectEmpty(&bounds))
            continue;
        if (display_count++ == 0)
            all = bounds;
        else
            SDL_UnionRect(&all, &bounds, &all);
    }
    return all;
}

} // namespace sorvane
