// A window with no screen: the rain draws into a software canvas of a given size in pixels, and
// a virtual clock stands in for the time of day and the pause. Used by tests, the headless
// renderer and benchmarks to run the real rain without a display: the canvas window with one screen
// of one panel and nothing to present, whose changes are taken as the screens take theirs. It is
// that screen, as the design's one window. It takes no input and shows no message (stderr has
// them): nothing clicks it, so a headless run is given its length in frames
// (RunOptions::frame_limit).
// Dependencies: the canvas (FreeType), the POSIX folder listing.
#pragma once

#include "common/ClockText.h"
#include "platform/canvas/CanvasForm.h"
#include "platform/posix/PosixServices.h"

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

// Real folder listing and a clock that starts at a given time of day and moves only when the
// rain pauses. Messages go to stderr.
class VirtualClockServices : public PosixServices {
  public:
    explicit VirtualClockServices(long start_milliseconds_of_day) : clock_(start_milliseconds_of_day) {}

    std::string TimeOfDayText() override { return clock_.Text(); }
    void Pause(int milliseconds) override { clock_.Advance(milliseconds); }

  private:
    VirtualClock clock_;
};

} // namespace sorvane
