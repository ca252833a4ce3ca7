// A window with no screen: the rain draws into a software canvas of a given size in pixels. Tests,
// the headless renderer and the benchmarks run the real rain on it: the canvas window with one
// panel and nothing to present, its changes taken as the screens take theirs. It takes no input
// and shows no message (stderr has them), so a headless run is given its length in frames.
// Dependencies: the canvas (FreeType).
#pragma once

#include "platform/canvas/CanvasForm.h"

#include <string>

namespace sorvane {

class MemoryForm : public Form1 {
  public:
    MemoryForm(int width_pixels, int height_pixels, const std::string& font_file);

    Canvas& canvas() { return panel_; }
    const Canvas& canvas() const { return panel_; }
    // The display's density: the rain is laid out on the pixels over it, and drawn times it.
    void SetDensity(Density density);

    void Show() override {}
    void Maximize() override {}
    float Width() const override { return screen_->Width(); }
    float Height() const override { return screen_->Height(); }
    void SetForeColor(Colour colour) override { screen_->SetForeColor(colour); }
    void SetFontSize(float points) override { screen_->SetFontSize(points); }
    void SetBackColor(Colour colour) override { screen_->SetBackColor(colour); }
    bool SetBkMode(int mode) override { return screen_->SetBkMode(mode); }
    bool TextOutA(int x, int y, std::string_view text) override { return screen_->TextOutA(x, y, text); }
    void DoEvents() override { window_.DoEvents(); }

  private:
    // The window behind the one screen: it shows nothing, and waits for nothing.
    class Window : public CanvasForm {
      public:
        using CanvasForm::CanvasForm;
        void Show() override {}
        Canvas* panel = nullptr;

      private:
        void PresentChanges() override
        {
            if (panel)
                panel->TakeChanges();
        }
        void ProcessEvents() override {}
        MessagePlace BeginMessage(const std::string&) override { return MessagePlace::Nowhere; }
        bool AwaitMessageEvents() override { return false; }
    };

    Window window_;
    Canvas& panel_;
    CanvasScreen* screen_ = nullptr;
};

} // namespace sorvane
