// The rain's drawing on a GDI device context, shared by the screen window and the picture that
// sorvane-tool renders: fonts made once a height and kept, the background's brush, text mode and
// colours, and every position and font size at the density (a logical screen of 96-dpi pixels).
// The DC is the caller's and keeps what is selected into it between calls; it crosses this header
// as a number, so that users need no system header.
#pragma once

#include "common/Density.h"
#include "common/Rect.h"
#include "platform/platform.h"

#include <cstdint>
#include <map>
#include <string_view>

namespace sorvane {

inline constexpr const char* RainFontFace = "Small Fonts";
inline constexpr float InitialFontPoints = 6.75f;

// The font height for a size in points at the density: negative, so that it asks for the
// character height rather than the cell height.
int FontHeightForPoints(float points, Density density);

class GdiPainter {
  public:
    // Transparent text, black on black, in the rain's font at InitialFontPoints. A font or a
    // brush that cannot be made is a RunTimeError, here and below.
    explicit GdiPainter(std::uintptr_t dc);
    ~GdiPainter();
    GdiPainter(const GdiPainter&) = delete;
    GdiPainter& operator=(const GdiPainter&) = delete;

    Density DisplayDensity() const { return density_; }
    // Another density; the font in force goes back to InitialFontPoints at it.
    void SetDensity(Density density);
    void SetFontSize(float points);
    // Fills width x height pixels of the DC with the colour, which opaque text also fills its
    // cell with from now on.
    void SetBackColor(Colour colour, int width, int height);
    // Fills width x height pixels of another DC (a paint's) with the background colour.
    void FillBackground(std::uintptr_t dc, int width, int height) const;
    // The same for an area in that DC's own coordinates.
    void FillBackground(std::uintptr_t dc, const Rect& area) const;
    void SetForeColor(Colour colour);
    // Handed on as it is: GDI refuses anything but TRANSPARENT and OPAQUE and keeps its mode.
    bool SetBkMode(int mode);
    // Windows-1252 text with its cell's top-left corner at the logical position.
    bool PutText(int x, int y, std::string_view text);

  private:
    std::uintptr_t dc_;
    Density density_;
    std::map<int, std::uintptr_t> fonts_; // HFONTs by height in pixels
    int font_height_ = 0;
    std::uintptr_t back_brush_ = 0; // HBRUSH
};

} // namespace sorvane
