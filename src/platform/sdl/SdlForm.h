// Linux desktop window: SDL2 plus the software canvas. Stands in for the full-screen window and
// its device context: a borderless window over every monitor (or a window that a host such as
// xscreensaver hands us), an invisible pointer, and the canvas drawn straight into the window's
// surface, of which only what changed is shown after each frame. No vsync: the pace is the
// rain's own pause. A click, closing the window, SIGTERM or SIGINT end the program at the next
// event processing, and so does the host destroying its window; keys and pointer motion do
// nothing. Messages appear in a box of our own, or, hosted, as text in the host's window.
// Only under X11: where no X server answers, the saver uses its own Wayland window instead.
// Dependencies: SDL2 (its X11 video), Xlib, FreeType through the canvas.
#pragma once

#include "platform/canvas/CanvasForm.h"
#include "platform/posix/PosixServices.h"

#include <cstdint>
#include <string>

struct SDL_Window;
struct SDL_Cursor;
struct SDL_Surface;
union SDL_Event;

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

    // Shows a message to the user and returns once it is over: a box over the desktop, with the
    // rain's window hidden meanwhile; hosted, the text in the host's window until the host ends
    // the program (a host holds the keyboard and pointer, so no one could answer a box). Before
    // the window is open there is no display to show it on, and nothing is shown.
    void ShowMessage(const std::string& text, const std::string& caption);

  private:
    void AttachSurface();
    void Present();
    void ShowInHostWindow(const std::string& text);
    void DrawHostedMessage(const std::string& text);
    // Notes the host's window being destroyed; true for an event that asks the program to end.
    bool Ends(const SDL_Event& event);

    std::string font_file_;
    std::uintptr_t host_window_;
    bool spans_displays_ = false;
    SDL_Window* window_ = nullptr;
    SDL_Cursor* cursor_ = nullptr;
    SDL_Surface* surface_ = nullptr;
};

// Services that show messages and run-time errors on screen as well as writing them to stderr.
class SdlServices : public PosixServices {
  public:
    // The window the messages belong to; until then (and with none) they go to stderr only.
    void SetForm(SdlForm* form) { form_ = form; }

    void ShowMessage(const std::string& text, const std::string& caption) override;
    void ReportRunTimeError(const std::string& text) override;

  private:
    void ShowOnScreen(const std::string& text, const std::string& caption);

    SdlForm* form_ = nullptr;
};

} // namespace sorvane
