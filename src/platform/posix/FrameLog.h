// A measuring wrapper around the screens of a window, for the whole-process benchmark: it counts
// the times the window is shown with something new on any of its screens and when the first and the last of
// them were, on the clock that the kernel's process start times count on, and writes that to a file as it
// goes (at most four times a second, so that a test can follow the frames as they come) and when it is
// destroyed. The saver wraps its window in it only when SORVANE_FRAME_LOG names the file, so the product
// window carries no instrumentation. Dependencies: Linux (/proc/self/stat, CLOCK_BOOTTIME).
#pragma once

#include "platform/platform.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace sorvane {

class FrameLog : public ScreenSet {
  public:
    static constexpr const char* Variable = "SORVANE_FRAME_LOG";

    FrameLog(ScreenSet& screens, std::string path) : screens_(screens), path_(std::move(path)) {}
    ~FrameLog() override;
    FrameLog(const FrameLog&) = delete;
    FrameLog& operator=(const FrameLog&) = delete;

    void Show() override;
    std::vector<Screen> Screens() override;
    void DoEvents() override;

  private:
    // A screen as the rain draws on it, noting each change.
    class Measured : public Form1 {
      public:
        Measured(FrameLog& log, Form1& form) : log_(log), form_(&form) {}
        void Follow(Form1& form) { form_ = &form; }

        void Show() override { form_->Show(); }
        void Maximize() override { form_->Maximize(); }
        float Width() const override { return form_->Width(); }
        float Height() const override { return form_->Height(); }
        void SetForeColor(Colour colour) override { form_->SetForeColor(colour); }
        void SetFontSize(float points) override { form_->SetFontSize(points); }
        void SetBackColor(Colour colour) override;
        bool SetBkMode(int mode) override { return form_->SetBkMode(mode); }
        bool TextOutA(int x, int y, std::string_view text) override;
        void DoEvents() override { log_.DoEvents(); }

      private:
        FrameLog& log_;
        Form1* form_;
    };

    void Shown();
    // Replaces the file whole, so that a reader never sees half of it.
    void Write() const;

    ScreenSet& screens_;
    std::string path_;
    std::map<std::uint64_t, std::unique_ptr<Measured>> measured_;
    bool changed_ = false; // drawn on since the window last showed its changes
    long shown_ = 0;
    double first_seconds_ = 0;
    double last_seconds_ = 0;
    double written_seconds_ = 0;
    double start_seconds_ = 0;
};

} // namespace sorvane
