// A measuring wrapper around a screen window, for the whole-process benchmark: it counts the
// times the window is shown with something new on it and when the first and the last of them
// were, on the clock that the kernel's process start times count on, and writes that to a file as
// it goes (at most four times a second, so that a test can follow the frames as they come) and when
// it is destroyed. The saver wraps its window in it only when SORVANE_FRAME_LOG names the
// file, so the product window carries no instrumentation.
// Dependencies: Linux (/proc/self/stat, CLOCK_BOOTTIME).
#pragma once

#include "platform/platform.h"

#include <string>
#include <string_view>

namespace sorvane {

class FrameLog : public Form1 {
  public:
    static constexpr const char* Variable = "SORVANE_FRAME_LOG";

    FrameLog(Form1& form, std::string path) : form_(form), path_(std::move(path)) {}
    ~FrameLog() override;
    FrameLog(const FrameLog&) = delete;
    FrameLog& operator=(const FrameLog&) = delete;

    void Show() override;
    void Maximize() override { form_.Maximize(); }
    float Width() const override { return form_.Width(); }
    float Height() const override { return form_.Height(); }
    void SetForeColor(Colour colour) override { form_.SetForeColor(colour); }
    void SetFontSize(float points) override { form_.SetFontSize(points); }
    void SetBackColor(Colour colour) override;
    bool SetBkMode(int mode) override { return form_.SetBkMode(mode); }
    bool TextOutA(int x, int y, std::string_view text) override;
    void DoEvents() override;

  private:
    void Shown();
    // Replaces the file whole, so that a reader never sees half of it.
    void Write() const;

    Form1& form_;
    std::string path_;
    bool changed_ = false; // drawn on since the window last showed its changes
    long shown_ = 0;
    double first_seconds_ = 0;
    double last_seconds_ = 0;
    double written_seconds_ = 0;
    double start_seconds_ = 0;
};

} // namespace sorvane
