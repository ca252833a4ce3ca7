// Linux desktop window: SDL2 plus the software canvas. Stands in for the full-screen window and
// its device context: a borderless window over the display the pointer is on (or a window that a
// host such as xscreensaver hands us), an invisible pointer, and the canvas drawn straight into
// the window's surface, of which only what changed is shown after each frame. No vsync: the pace
// is the rain's own pause. A click, closing the window, SIGTERM or SIGINT end the program at the
// next event processing; keys and pointer motion do nothing.
// Dependencies: SDL2 (X11 or Wayland video), FreeType through the canvas.
#pragma once

#include "platform/canvas/CanvasForm.h"
#include "platform/posix/PosixServices.h"

#include <cstdint>
#include <string>

struct SDL_Window;
struct SDL_Cursor;
struct SDL_Surface;

namespace sorvane {

class SdlForm : public CanvasForm {
  public:
    // host_window: the id of a window to draw into instead of opening our own (0: our own).
    SdlForm(const std::string& font_file, std::uintptr_t host_window);
    ~SdlForm() override;
    SdlForm(const SdlForm&) = delete;
    SdlForm& operator=(const SdlForm&) = delete;

    void Show() override;
    void Maximize() override;
    void DoEvents() override;

  private:
    void AttachSurface();
    void Present();

    std::uintptr_t host_window_;
    SDL_Window* window_ = nullptr;
    SDL_Cursor* cursor_ = nullptr;
    SDL_Surface* surface_ = nullptr;
};

// Services with the message box shown on screen as well as written to stderr.
class SdlServices : public PosixServices {
  public:
    void ShowMessage(const std::string& text, const std::string& caption) override;
};

} // namespace sorvane
