// One picture over several canvases, as a wall of screens shows one picture: the rain lays itself
// out on one logical area (96-dpi pixels), and each drawing call goes to every canvas that shows a
// part of it, moved to that canvas's place and drawn at that canvas's own scale. Each screen thus
// gets its part drawn for its own density, sharp on a 1x and a 2x screen side by side. Parts of
// the area that no canvas shows (the gaps between screens of different sizes) cost nothing.
// The canvases share one glyph cache, kept from one run to the next as a single canvas's is.
#pragma once

#include "platform/canvas/Canvas.h"
#include "platform/canvas/GlyphKeeper.h"
#include "platform/platform.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace sorvane {

class CanvasWallForm : public Form1 {
  public:
    explicit CanvasWallForm(const std::string& font_file);

    // A new canvas, empty until its owner sizes it, with the device context's state in force (text
    // colour, font size, background, background mode). Its owner sets its scale and size; it stays
    // until RemoveCanvas.
    Canvas& AddCanvas();
    void RemoveCanvas(const Canvas& canvas);
    // Where the canvas's top-left corner sits on the area, in logical pixels.
    void Place(const Canvas& canvas, int x, int y);
    // The area's size in logical pixels: what Width and Height report.
    void SetArea(int width, int height);
    std::size_t CanvasCount() const { return panels_.size(); }

    // Glyphs rendered in earlier runs are kept in the file (GlyphKeeper.h). An empty name keeps
    // nothing.
    void KeepGlyphs(std::string file) { keeper_.Keep(std::move(file)); }

    float Width() const override;
    float Height() const override;
    void SetForeColor(Colour colour) override;
    void SetFontSize(float points) override;
    void SetBackColor(Colour colour) override;
    bool SetBkMode(int mode) override;
    bool TextOutA(int x, int y, std::string_view text) override;

  protected:
    // For back ends, after each frame is shown (see GlyphKeeper.h).
    void TakeKeptGlyphs() { keeper_.AfterFrame(); }

  private:
    struct Panel {
        std::unique_ptr<Canvas> canvas;
        int x = 0;
        int y = 0;
    };

    std::shared_ptr<GlyphCache> glyphs_;
    GlyphKeeper keeper_;
    std::vector<Panel> panels_;
    int area_width_ = 0;
    int area_height_ = 0;
    Colour text_colour_ = 0;
    float font_points_ = 0;
    Colour background_ = 0;
    int mode_ = Transparent;
};

} // namespace sorvane
