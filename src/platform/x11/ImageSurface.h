// Pixels that an X window shows: an image in memory shared with the X server (MIT-SHM), or, where
// the server cannot share memory with us (a display over the network), an image sent whole over
// the connection. Either way the pixels start out zero, which is black, and are 0x00RRGGBB, the
// canvas's own layout; a window whose visual stores pixels otherwise is refused.
// Dependencies: Xlib, the MIT-SHM extension (libXext).
#pragma once

#include "common/Rect.h"

#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>

#include <cstdint>
#include <vector>

namespace sorvane {

class ImageSurface {
  public:
    // An image of width x height for drawables of the visual and depth. Throws RunTimeError when
    // the visual is not 32-bit RGB or no memory can be had.
    ImageSurface(Display* display, Visual* visual, int depth, int width, int height);
    ~ImageSurface();
    ImageSurface(const ImageSurface&) = delete;
    ImageSurface& operator=(const ImageSurface&) = delete;

    std::uint32_t* Pixels() const;
    int Width() const { return width_; }
    int Height() const { return height_; }
    int PitchBytes() const;

    // Copies the areas to the same places in the drawable and waits until the server has taken
    // them, so that the pixels may be drawn on again.
    void Show(Drawable drawable, GC gc, const std::vector<Rect>& areas);

  private:
    Display* display_;
    int width_;
    int height_;
    XImage* image_ = nullptr;
    XShmSegmentInfo shared_{};
    bool attached_ = false;
};

} // namespace sorvane
