// The wall of canvases: each drawing call passed on to every canvas, moved to its place and
// scaled by its density.
#include "platform/canvas/CanvasWall.h"

#include <algorithm>
#include <climits>

namespace sorvane {

namespace {

// A logical position relative to a canvas's place; the rain's positions run far off the area for
// bright pixels of wide images, so the difference is kept inside an int.
int Relative(int position, int origin)
{
    return static_cast<int>(std::clamp(static_cast<long long>(position) - origin,
                                       static_cast<long long>(INT_MIN), static_cast<long long>(INT_MAX)));
}

} // namespace

// The font is loaded now rather than with the first screen; a canvas gives the starting size.
CanvasWallForm::CanvasWallForm(const std::string& font_file)
    : glyphs_(std::make_shared<GlyphCache>(font_file)), keeper_(*glyphs_),
      font_points_(Canvas(glyphs_).FontSize())
{
}

Canvas& CanvasWallForm::AddCanvas()
{
    auto canvas = std::make_unique<Canvas>(glyphs_);
    canvas->SetTextColour(text_colour_);
    canvas->SetFontSize(font_points_);
    canvas->SetBackground(background_);
    canvas->SetBkMode(mode_);
    panels_.push_back(Panel{std::move(canvas), 0, 0});
    return *panels_.back().canvas;
}

void CanvasWallForm::RemoveCanvas(const Canvas& canvas)
{
    std::erase_if(panels_, [&](const Panel& panel) { return panel.canvas.get() == &canvas; });
}

void CanvasWallForm::Place(const Canvas& canvas, int x, int y)
{
    for (Panel& panel : panels_) {
        if (panel.canvas.get() == &canvas) {
            panel.x = x;
            panel.y = y;
        }
    }
}

void CanvasWallForm::SetArea(int width, int height)
{
    area_width_ = std::max(width, 0);
    area_height_ = std::max(height, 0);
}

float CanvasWallForm::Width() const { return static_cast<float>(area_width_ * TwipsPerPixel); }

float CanvasWallForm::Height() const { return static_cast<float>(area_height_ * TwipsPerPixel); }

void CanvasWallForm::SetForeColor(Colour colour)
{
    text_colour_ = colour;
    for (Panel& panel : panels_)
        panel.canvas->SetTextColour(colour);
}

void CanvasWallForm::SetFontSize(float points)
{
    font_points_ = points;
    for (Panel& panel : panels_)
        panel.canvas->SetFontSize(points);
}

void CanvasWallForm::SetBackColor(Colour colour)
{
    background_ = colour;
    for (Panel& panel : panels_)
        panel.canvas->SetBackground(colour);
}

bool CanvasWallForm::SetBkMode(int mode)
{
    if (mode != Transparent && mode != Opaque)
        return false;
    mode_ = mode;
    for (Panel& panel : panels_)
        panel.canvas->SetBkMode(mode);
    return true;
}

bool CanvasWallForm::TextOutA(int x, int y, std::string_view text)
{
    for (Panel& panel : panels_) {
        Canvas& canvas = *panel.canvas;
        const Density density = canvas.DisplayDensity();
        const int left = density.Physical(Relative(x, panel.x));
        const int top = density.Physical(Relative(y, panel.y));
        // Text starting right of or below a canvas cannot touch it; the canvas clips the rest.
        if (left >= canvas.Width() || top >= canvas.Height())
            continue;
        canvas.TextOut(left, top, text);
    }
    return true;
}

} // namespace sorvane
