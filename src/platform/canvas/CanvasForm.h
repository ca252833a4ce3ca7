// The screen window drawn on a software canvas: Form1's device context (colours, font size,
// background modes, TextOutA) and its size in twips, for every back end that has no GDI. A
// back end derives from it and adds only what its platform does: show the window, show what
// changed, and turn the platform's events into the program's endings.
// The canvas's density is the display's (common/Density.h): the rain is laid out on logical pixels,
// and every position and font size is drawn times the scale.
#pragma once

#include "platform/canvas/Canvas.h"
#include "platform/canvas/GlyphKeeper.h"
#include "platform/platform.h"

#include <string>
#include <string_view>

namespace sorvane {

class CanvasForm : public Form1 {
  public:
    explicit CanvasForm(const std::string& font_file) : canvas_(font_file), keeper_(canvas_.Glyphs()) {}
    CanvasForm(const CanvasForm&) = delete;
    CanvasForm& operator=(const CanvasForm&) = delete;

    // Glyphs rendered in earlier runs are kept in the file (GlyphKeeper.h). An empty name keeps
    // nothing.
    void KeepGlyphs(std::string file) { keeper_.Keep(std::move(file)); }

    Canvas& canvas() { return canvas_; }
    const Canvas& canvas() const { return canvas_; }

    // The display's density (see the top of this file).
    void SetDensity(Density density) { canvas_.SetDensity(density); }

    float Width() const override
    {
        return static_cast<float>(canvas_.DisplayDensity().Logical(canvas_.Width()) * TwipsPerPixel);
    }
    float Height() const override
    {
        return static_cast<float>(canvas_.DisplayDensity().Logical(canvas_.Height()) * TwipsPerPixel);
    }
    void SetForeColor(Colour colour) override { canvas_.SetTextColour(colour); }
    void SetFontSize(float points) override { canvas_.SetFontSize(points); }
    void SetBackColor(Colour colour) override
    {
        canvas_.SetBackground(colour);
        drawn_ = false;
    }
    bool SetBkMode(int mode) override { return canvas_.SetBkMode(mode); }
    bool TextOutA(int x, int y, std::string_view text) override
    {
        drawn_ = true;
        const Density density = canvas_.DisplayDensity();
        canvas_.TextOut(density.Physical(x), density.Physical(y), text);
        return true;
    }

  protected:
    // For back ends, after each frame is shown (see GlyphKeeper.h).
    void TakeKeptGlyphs() { keeper_.AfterFrame(); }

    // False while the canvas holds nothing but its background colour, so a back end that has to
    // move the picture to a new surface knows there is nothing to keep.
    bool Drawn() const { return drawn_; }
    // True while the canvas holds nothing but a black background.
    bool ShowsOnlyBlack() const { return !drawn_ && canvas_.Background() == Rgb(0, 0, 0); }

    Canvas canvas_;

  private:
    GlyphKeeper keeper_;
    bool drawn_ = false;
};

} // namespace sorvane
