// The rain's GDI drawing.
#include "platform/win32/GdiPainter.h"

#include "common/Ending.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <string>

namespace sorvane {

namespace {

HDC Dc(std::uintptr_t dc) { return reinterpret_cast<HDC>(dc); }

HBRUSH CreateBrushOrThrow(Colour colour)
{
    HBRUSH brush = CreateSolidBrush(colour);
    if (!brush)
        throw RunTimeError("cannot create a brush for the background colour");
    return brush;
}

} // namespace

int FontHeightForPoints(float points, Density density)
{
    // Negative: the em's height rather than the cell's, as the points of a font size mean.
    return -density.FontPixelHeight(points);
}

GdiPainter::GdiPainter(std::uintptr_t dc)
    : dc_(dc), back_brush_(reinterpret_cast<std::uintptr_t>(CreateBrushOrThrow(Rgb(0, 0, 0))))
{
    ::SetBkMode(Dc(dc_), TRANSPARENT);
    SetBkColor(Dc(dc_), Rgb(0, 0, 0));
    SetTextColor(Dc(dc_), Rgb(0, 0, 0));
    SetFontSize(InitialFontPoints);
}

GdiPainter::~GdiPainter()
{
    // Fonts still selected into a DC must not be deleted.
    SelectObject(Dc(dc_), GetStockObject(SYSTEM_FONT));
    for (auto& [height, font] : fonts_)
        DeleteObject(reinterpret_cast<HFONT>(font));
    DeleteObject(reinterpret_cast<HBRUSH>(back_brush_));
}

void GdiPainter::SetDensity(Density density)
{
    density_ = density;
    // Fonts are kept by their height in pixels, which stays right; the size in force does not.
    font_height_ = 0;
    SetFontSize(InitialFontPoints);
}

void GdiPainter::SetFontSize(float points)
{
    const int height = FontHeightForPoints(points, density_);
    if (height == font_height_)
        return;
    auto found = fonts_.find(height);
    if (found == fonts_.end()) {
        HFONT font =
            CreateFontA(height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                        CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, RainFontFace);
        if (!font)
            throw RunTimeError("cannot create the font " + std::string(RainFontFace) + " at " +
                               std::to_string(points) + " points");
        found = fonts_.emplace(height, reinterpret_cast<std::uintptr_t>(font)).first;
    }
    SelectObject(Dc(dc_), reinterpret_cast<HFONT>(found->second));
    font_height_ = height;
}

void GdiPainter::SetBackColor(Colour colour, int width, int height)
{
    HBRUSH brush = CreateBrushOrThrow(colour);
    DeleteObject(reinterpret_cast<HBRUSH>(back_brush_));
    back_brush_ = reinterpret_cast<std::uintptr_t>(brush);
    FillBackground(dc_, width, height);
    SetBkColor(Dc(dc_), colour);
}

void GdiPainter::FillBackground(std::uintptr_t dc, int width, int height) const
{
    FillBackground(dc, Rect{0, 0, width, height});
}

void GdiPainter::FillBackground(std::uintptr_t dc, const Rect& area) const
{
    const RECT filled{area.x, area.y, static_cast<LONG>(area.Right()), static_cast<LONG>(area.Bottom())};
    FillRect(Dc(dc), &filled, reinterpret_cast<HBRUSH>(back_brush_));
}

void GdiPainter::SetForeColor(Colour colour) { SetTextColor(Dc(dc_), colour); }

bool GdiPainter::SetBkMode(int mode) { return ::SetBkMode(Dc(dc_), mode) != 0; }

bool GdiPainter::PutText(int x, int y, std::string_view text)
{
    return ::TextOutA(Dc(dc_), density_.Physical(x), density_.Physical(y), text.data(),
                      static_cast<int>(text.size())) != FALSE;
}

} // namespace sorvane
