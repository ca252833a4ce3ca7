// A window with no screen: the rain draws into a software canvas of a given size in pixels, and
// a virtual clock stands in for the time of day and the pause. Used by tests, the headless
// renderer and benchmarks to run the real rain without a display. It takes no input: nothing
// clicks it, so a run ends when the clock's frame limit is reached.
// Dependencies: the canvas (FreeType), the POSIX folder listing.
#pragma once

#include "platform/canvas/Canvas.h"
#include "platform/platform.h"
#include "platform/posix/PosixServices.h"

#include <string>

namespace sorvane {

class MemoryForm : public Form1 {
  public:
    MemoryForm(int width_pixels, int height_pixels, const std::string& font_file);

    Canvas& canvas() { return canvas_; }

    void Show() override {}
    void Maximize() override {}
    float Width() const override;
    float Height() const override;
    void SetForeColor(Colour colour) override { canvas_.SetTextColour(colour); }
    void SetFontSize(float points) override { canvas_.SetFontSize(points); }
    void SetBackColor(Colour colour) override { canvas_.SetBackground(colour); }
    bool SetBkMode(int mode) override { return canvas_.SetBkMode(mode); }
    bool TextOutA(int x, int y, std::string_view text) override { return canvas_.TextOut(x, y, text); }
    // Nothing to show; the changed areas are taken as a window would, so that the bookkeeping
    // costs what it costs on screen.
    void DoEvents() override;

  private:
    Canvas canvas_;
};

// Real folder listing, a clock that starts at a given time of day and moves only when the rain
// pauses, and an end after a given number of frames (pauses). Messages go to stderr.
class VirtualClockServices : public PosixServices {
  public:
    // frame_limit 0 runs for ever.
    VirtualClockServices(long start_milliseconds_of_day, long frame_limit);

    std::string TimeOfDayText() override;
    void Pause(int milliseconds) override;
    long frames() const { return frames_; }

  private:
    long long clock_milliseconds_;
    long frame_limit_;
    long frames_ = 0;
};

// "HH:MM:SS" (or "H:MM:SS") as milliseconds since midnight; -1 when it does not read as a time.
long ParseClockText(std::string_view text);

} // namespace sorvane
