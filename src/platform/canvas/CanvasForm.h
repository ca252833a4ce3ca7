// The screen window drawn on a software canvas: Form1's device context (colours, font size,
// background modes, TextOutA) and its size in twips, for every back end that has no GDI. A
// back end derives from it and adds only what its platform does: show the window, show what
// changed, and turn the platform's events into the program's endings.
// The canvas's density is the display's (common/Density.h): the rain is laid out on logical pixels,
// and every position and font size is drawn times the scale.
#pragma once

#include "platform/canvas/Canvas.h"
#include "platform/canvas/GlyphFile.h"
#include "platform/platform.h"

#include <chrono>
#include <future>
#include <optional>
#include <string>
#include <string_view>

namespace sorvane {

class CanvasForm : public Form1 {
  public:
    explicit CanvasForm(const std::string& font_file) : canvas_(font_file) {}
    ~CanvasForm() override
    {
        // A file still being read is taken in first, so that a short run does not write back
        // less than it found. Nothing is lost but time where the file cannot be written.
        try {
            if (glyph_reading_.valid())
                TakeGlyphsRead(glyph_reading_.get());
            if (!glyph_file_.empty())
                canvas_.SaveGlyphs(glyph_file_);
        } catch (...) {
        }
    }
    CanvasForm(const CanvasForm&) = delete;
    CanvasForm& operator=(const CanvasForm&) = delete;

    // Glyphs rendered in earlier runs are kept in the file: read beside the rain once its first
    // frame is shown (reading takes longer than drawing that frame), taken in between frames once
    // read, and written back with whatever was rendered meanwhile when the window goes. An empty
    // name keeps nothing.
    void KeepGlyphs(std::string file) { glyph_file_ = std::move(file); }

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
        return canvas_.TextOut(density.Physical(x), density.Physical(y), text);
    }

  protected:
    // For back ends, after each frame is shown: starts reading the glyph file the first time, and
    // takes it in once it has been read.
    void TakeKeptGlyphs()
    {
        if (glyph_file_.empty() || glyphs_taken_)
            return;
        if (!glyph_reading_.valid()) {
            glyph_reading_ = std::async(std::launch::async, ReadGlyphFile, glyph_file_);
        } else if (glyph_reading_.wait_for(std::chrono::seconds(0)) == std::future_status::ready) {
            glyphs_taken_ = true;
            TakeGlyphsRead(glyph_reading_.get());
        }
    }

    // False while the canvas holds nothing but its background colour, so a back end that has to
    // move the picture to a new surface knows there is nothing to keep.
    bool Drawn() const { return drawn_; }
    // True while the canvas holds nothing but a black background.
    bool ShowsOnlyBlack() const { return !drawn_ && canvas_.Background() == Rgb(0, 0, 0); }

    Canvas canvas_;

  private:
    void TakeGlyphsRead(std::optional<GlyphFileContent> content)
    {
        if (content)
            canvas_.TakeGlyphs(std::move(*content));
    }

    bool drawn_ = false;
    std::string glyph_file_;
    std::future<std::optional<GlyphFileContent>> glyph_reading_;
    bool glyphs_taken_ = false;
};

} // namespace sorvane
