// Wayland desktop window: libwayland-client plus the software canvas. Stands in for the full-screen
// window and its device context where there is no X server: an xdg-shell toplevel that asks to be
// full screen, shown through two wl_shm buffers in XRGB8888 (the canvas's own pixel layout), into
// which only what changed is copied; a buffer the compositor still holds is never written. No
// pointer is shown over the surface. A pointer button, the compositor closing the toplevel, SIGTERM
// or SIGINT end the program at the next event processing; keys do nothing. Messages (no images, a
// run-time error) are drawn on the same surface as plain text with an OK prompt.
// Limits: one buffer pixel per surface unit (a scaled output enlarges the rain); the compositor
// picks the output; no decorations; never hosted (xscreensaver's hosting is X11 only).
// Dependencies: libwayland-client, the xdg-shell protocol code that wayland-scanner makes at build
// time, libxkbcommon (which key is Return), FreeType through the canvas.
#pragma once

#include "platform/canvas/CanvasForm.h"
#include "platform/posix/PosixServices.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

struct wl_display;

namespace sorvane {

struct WaylandState;

// The compositor that WAYLAND_DISPLAY names (or the default socket); nullptr when none answers.
wl_display* ConnectWayland();

class WaylandForm : public CanvasForm {
  public:
    // Takes the connection over. SIGTERM and SIGINT are caught from here on, to end the program at
    // the next event processing.
    WaylandForm(const std::string& font_file, wl_display* display);
    ~WaylandForm() override;
    WaylandForm(const WaylandForm&) = delete;
    WaylandForm& operator=(const WaylandForm&) = delete;

    void Show() override;
    void Maximize() override;
    void DoEvents() override;

    // Draws the text over the whole window with an OK prompt and waits until a button or Return
    // dismisses it, or a signal or the compositor ends it. Returns at once when there is no window
    // to draw on (not shown yet, or the connection is lost).
    void ShowMessage(const std::string& text, const std::string& caption);

  private:
    void Pump(int timeout_milliseconds);
    void ApplyConfigure();
    void Present();
    void DrawMessage();

    std::unique_ptr<WaylandState> state_;
};

// Runs the program in a Wayland window on the connection (which it takes over), with the services'
// messages shown there too, and returns the program's exit code. scale: the user's density, which
// wins over the outputs'.
int RunOnWayland(wl_display* display, const std::string& font_file, std::optional<double> scale,
                 PosixServices& services, const std::function<int(Form1&)>& program);

} // namespace sorvane
