// Linux desktop window: SDL2 plus the software canvas. Stands in for the full-screen window and
// its device context: a borderless window over the display the pointer is on (or a window that a
// host such as xscreensaver hands us), an invisible pointer, and the canvas drawn straight into
// the window's surface, of which only what changed is shown after each frame. No vsync: the pace
// is the rain's own pause. A click, closing the window, SIGTERM or SIGINT end the program at the
// next event processing; keys and pointer motion do nothing.
// Dependencies: SDL2 (X11 or Wayland video), FreeType through the canvas.
#pragma once

#include "platform/canvas/Canvas.h"
#include "platform/platform.h"
#include "platform/posix/PosixServices.h"

#include <cstdint>
#include <optional>
#include <string>

struct SDL_Window;
struct SDL_Cursor;
struct SDL_Surface;

namespace sorvane {

class SdlForm : public Form1 {
  public:
    // host_window: the id of a window to draw into instead of opening our own (0: our own).
    SdlForm(const std::string& font_file, std::uintptr_t host_window);
    ~SdlForm() override;

    void Show() override;
    void Maximize() override;
    float Width() const override;
    float Height() const override;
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
        return canvas_.TextOut(x, y, text);
    }
    void DoEvents() override;

    // When SORVANE_FRAME_LOG names a file, the window keeps the times of its first and last
    // showing and writes them there with the count when it closes, for measurements from
    // outside the process (bench/whole_process.sh). Otherwise it costs one test per frame.
    static constexpr const char* FrameLogVariable = "SORVANE_FRAME_LOG";

  private:
    void AttachSurface();
    void Present();

    Canvas canvas_;
    std::uintptr_t host_window_;
    SDL_Window* window_ = nullptr;
    SDL_Cursor* cursor_ = nullptr;
    SDL_Surface* surface_ = nullptr;
    long presents_ = 0;
    // False while the window holds nothing but the background colour.
    bool drawn_ = false;
    std::string frame_log_;
    double first_present_seconds_ = 0;
    double last_present_seconds_ = 0;
};

// Services with the message box shown on screen as well as written to stderr.
class SdlServices : public PosixServices {
  public:
    void ShowMessage(const std::string& text, const std::string& caption) override;
};

} // namespace sorvane
