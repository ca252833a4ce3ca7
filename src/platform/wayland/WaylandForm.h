// The Wayland window: a canvas window with a surface for each output. With wlr-layer-shell (sway,
// KDE, Hyprland) each output gets an overlay surface that holds the keyboard; elsewhere (mutter) one
// full-screen xdg-shell toplevel, said on stderr. Each surface is drawn at its output's own scale
// through two wl_shm buffers, committed only when the compositor asks for a frame and shows it;
// with no output, or none wanting frames, the event processing waits without a timer. A click,
// the compositor closing a surface or the connection, SIGTERM or SIGINT end the program. Never
// hosted. Its parts: Connection, Globals, Outputs, Input, Views, SettlePlan, FramePacing,
// ShmBuffers, SurfaceScale. Dependencies: libwayland-client and the wayland-scanner protocol code.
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
