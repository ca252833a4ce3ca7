// Wayland desktop window: libwayland-client plus the software canvas. Stands in for the full-screen
// window and its device context where there is no X server. Where the compositor offers
// wlr-layer-shell (wlroots compositors such as sway, KDE, Hyprland) every output gets a surface of
// its own in the overlay layer, above panels, notifications and full-screen windows, anchored to
// all four edges with the keyboard held exclusively; by default each output shows a rain of its
// own, laid out to it; spanned, one rain is laid out over the union of the outputs (xdg-output
// positions, else wl_output geometry) and each surface shows its part. Each is drawn at its own
// output's scale (wp_fractional_scale_v1 through wp_viewporter where offered, else the integer
// scale). Outputs may come and go while it runs; with none left, nothing is drawn and the event
// processing waits for the compositor, without a timer, until one comes.
// Elsewhere (GNOME's mutter) it falls back to one xdg-shell toplevel that asks to be full screen, on
// the output the compositor picks, and says so on stderr.
// Each surface is shown through two wl_shm buffers in XRGB8888 (the canvas's own pixel layout),
// into which only what changed is copied, and commits only when the compositor asks for a frame
// (frame callbacks), and only while the compositor shows what it commits (presentation feedback,
// where the compositor gives it). While no output wants frames (all off or hidden), the event processing
// waits for the compositor without a timer, and the rain goes on where it was once frames are asked for
// again: nothing of it can be seen meanwhile. No pointer is shown over a surface. A pointer button,
// the compositor closing a surface (other than for an output that goes away), the connection
// closing (as some lockers stop their saver), SIGTERM or SIGINT end the program with exit code 0
// at the next event processing, at once even while it waits; keys do nothing. Messages (no images,
// a run-time error) are the canvas window's message screen, on every surface.
// Limits: never hosted (xscreensaver's hosting is X11 only); no decorations.
// Dependencies: libwayland-client, the protocol code that wayland-scanner makes at build time
// (xdg-shell, xdg-output, viewporter, fractional-scale, presentation-time, and the layer-shell
// description kept in protocols/), FreeType through the canvas.
// The parts: Connection (the socket and its waits), Globals (the registry), Outputs, Input (the
// seat), Views (the surfaces), SettlePlan and FramePacing (the decisions, without Wayland),
// ShmBuffers and SurfaceScale; the layout of the outputs is the shared one (ScreenLayout).
#pragma once

#include "platform/canvas/CanvasForm.h"
#include "platform/layout/ScreenLayout.h"
#include "platform/wayland/Connection.h"

#include <memory>
#include <optional>
#include <string>

namespace sorvane {

struct WaylandState;

class WaylandForm : public CanvasForm {
  public:
    // Takes the connection over. SIGTERM and SIGINT are caught from here on, to end the program at
    // the next event processing. scale: the user's density, which wins over the outputs'. spread: a
    // rain on each output, or one over all of them.
    WaylandForm(const std::string& font_file, wl_display* display, std::optional<double> scale,
                Spread spread = Spread::PerMonitor);
    ~WaylandForm() override;
    WaylandForm(const WaylandForm&) = delete;
    WaylandForm& operator=(const WaylandForm&) = delete;

    void Show() override;

  private:
    // Commits what changed on every surface that the compositor takes a frame for.
    void PresentChanges() override;
    // Waits for a surface still awake that owes a frame, and for the compositor with no time limit
    // while no output wants frames, or there is no output to draw on.
    void ProcessEvents() override;
    // Nowhere before the surfaces are shown, or once the connection is lost.
    MessagePlace BeginMessage(const std::string& caption) override;
    bool AwaitMessageEvents() override;

    std::unique_ptr<WaylandState> state_;
};

} // namespace sorvane
