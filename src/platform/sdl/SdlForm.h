// Linux desktop window: SDL2 plus the software canvas. Stands in for the full-screen window and
// its device context: a borderless window over every monitor (or a window that a host such as
// xscreensaver hands us), an invisible pointer, and the canvas drawn straight into the window's
// surface, of which only what changed is shown after each frame. No vsync: the pace is the
// rain's own pause. A click, closing the window, SIGTERM or SIGINT end the program at the next
// event processing, and so does the host destroying its window; keys and pointer motion do
// nothing. The desktop's density (Xft.dpi, or the user's -scale) scales the picture. Messages
// appear in a box of our own, or, hosted, as text in the host's window.
// Only under X11: where no X server answers, the saver uses its own Wayland window instead.
// Dependencies: SDL2 (its X11 video), Xlib, FreeType through the canvas.
#pragma once

#include "platform/canvas/CanvasForm.h"

#include <cstdint>
#include <optional>
#include <string>

struct SDL_Window;
struct SDL_Cursor;
struct SDL_Surface;

namespace sorvane {

// Starts SDL's X11 video on the display that DISPLAY names, with host_window (0: none) watched
// from the start (see HostWatch.h). True when an X server answers there; a busy X server may
// refuse a connection for a moment, so a refusal is believed only once it has lasted half a
// second. The connection it opens is the only one the saver makes.
bool StartX11(std::uintptr_t host_window);

class SdlForm : public CanvasForm {
  public:
    // Needs StartX11 first; ends SDL's video when it goes. host_window: the id of a window to draw
    // into instead of opening our own (0: our own). scale: the user's density, which wins over
    // the desktop's.
    SdlForm(const std::string& font_file, std::uintptr_t host_window, std::optional<double> scale);
    ~SdlForm() override;
    SdlForm(const SdlForm&) = delete;
    SdlForm& operator=(const SdlForm&) = delete;

    void Show() override;
    void Maximize() override;
    void DoEvents() override;

    // Shows a message to the user and returns once it is over: a box over the desktop, with the
    // rain's window hidden meanwhile; hosted, the text in the host's window until the host ends
    // the program (a host holds the keyboard and pointer, so no one could answer a box). Before
    // the window is open there is no display to show it on, and nothing is shown.
    void ShowMessage(const std::string& text, const std::string& caption);

  private:
    void OpenOwnWindow();
    void AttachSurface();
    void Present();
    void ShowInHostWindow(const std::string& text);

    std::string font_file_;
    std::uintptr_t host_window_;
    std::optional<double> scale_;
    SDL_Window* window_ = nullptr;
    SDL_Cursor* cursor_ = nullptr;
    SDL_Surface* surface_ = nullptr;
};

} // namespace sorvane
