// A window with no screen on Windows: the rain draws through the screen window's own drawing
// (GdiPainter) into a DIB section of a given size in pixels. For sorvane-tool render; it takes no
// input, so a run is given its length in frames. Dependencies: gdi32.
#pragma once

#include "common/Density.h"
#include "platform/platform.h"

#include <cstdint>
#include <memory>
#include <span>

namespace sorvane {

class GdiPainter;

class DibForm : public Form1 {
  public:
    // Black, at the standard density. Throws RunTimeError when the picture cannot be made.
    DibForm(int width_pixels, int height_pixels);
    ~DibForm() override;
    DibForm(const DibForm&) = delete;
    DibForm& operator=(const DibForm&) = delete;

    void SetDensity(Density density);
    int PixelWidth() const { return width_; }
    int PixelHeight() const { return height_; }
    // The picture drawn so far, top row first: blue, green, red and an unused byte a pixel.
    std::span<const std::uint8_t> Pixels() const;

    void Show() override {}
    void Maximize() override {}
    float Width() const override;
    float Height() const override;
    void SetForeColor(Colour colour) override;
    void SetFontSize(float points) override;
    void SetBackColor(Colour colour) override;
    bool SetBkMode(int mode) override;
    bool TextOutA(int x, int y, std::string_view text) override;
    void DoEvents() override {}

  private:
    int width_;
    int height_;
    std::uintptr_t dc_ = 0;     // a memory DC with the DIB section selected
    std::uintptr_t bitmap_ = 0; // the DIB section
    std::uintptr_t old_bitmap_ = 0;
    std::uint8_t* bits_ = nullptr;
    std::unique_ptr<GdiPainter> painter_;
};

} // namespace sorvane
