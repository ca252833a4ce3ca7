// The window's surfaces: a layer surface on an output (over panels and full-screen windows,
// anchored to its four edges, the keyboard held exclusively) or the one full-screen toplevel, each
// with what the compositor told it (configures, closing, its preferred scale, the output it
// entered), its pair of shared-memory buffers, its canvas on the wall, and the frame callback it
// awaits. Views does to them what the window decides: make, answer, give buffers, commit, drop.
// Dependencies: libwayland-client, the protocol code of the shells, viewporter, fractional-scale.
#pragma once

#include "platform/canvas/CanvasForm.h"
#include "platform/wayland/FramePacing.h"
#include "platform/wayland/Proxies.h"
#include "platform/wayland/SettlePlan.h"
#include "platform/wayland/ShmBuffers.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace sorvane {

class Globals;
class Outputs;
struct Output;

// Whether the toplevel fills its output, as its last configure says.
enum class WindowState { Windowed, FullScreen };

struct View {
    View(CanvasForm& on, Shell as) : wall(on), role(as) {}
    ~View();
    View(const View&) = delete;
    View& operator=(const View&) = delete;

    CanvasForm& wall;
    Shell role;
    // The layer surface's output, or the output the toplevel entered (its registry name).
    std::optional<std::uint32_t> output;
    bool* changed = nullptr; // the window's "lay out again"
    const Outputs* outputs = nullptr;

    // Let go in the reverse order: role objects before their surface.
    Owned<wl_surface> surface;
    Owned<xdg_surface> shell_surface;
    Owned<xdg_toplevel> toplevel;
    Owned<zwlr_layer_surface_v1> layer;
    Owned<wp_viewport> viewport;
    Owned<wp_fractional_scale_v1> fractional;
    // The callback of the last commit, until the compositor asks for the next frame.
    Owned<wl_callback> frame;
    FrameClock::time_point frame_asked;

    std::uint32_t fractional_120 = 0;
    int preferred_buffer_scale = 0;
    SurfaceState state = SurfaceState::AwaitingConfigure;
    std::uint32_t configure_serial = 0;
    SurfaceSize configured;
    WindowState configured_window = WindowState::Windowed;
    WindowState window = WindowState::Windowed;

    // What its buffers are made for: the surface's size in logical units and its scale.
    std::optional<SurfaceSize> size;
    SurfaceScale scale;
    std::unique_ptr<ShmBuffers> buffers;
    std::optional<std::pair<int, int>> refused_pixels;
    Canvas* canvas = nullptr;
};

class Views {
  public:
    // changed: set whenever a surface's place, size or scale may have changed.
    Views(CanvasForm& wall, const Globals& globals, const Outputs& outputs, bool& changed)
        : wall_(wall), globals_(globals), outputs_(outputs), changed_(changed)
    {
    }

    void AddLayer(const Output& output);
    void AddToplevel();
    void Remove(const View& view);
    const std::vector<std::unique_ptr<View>>& All() const { return views_; }
    bool Empty() const { return views_.empty(); }

    ViewFacts FactsOf(const View& view) const;
    // Acknowledges the last configure; the next commit shows the whole surface again.
    void AnswerConfigure(View& view);
    // New buffers (and a canvas, the first time) as the target says. Throws RunTimeError, keeping
    // what the view had, when the memory cannot be had.
    void GiveBuffers(View& view, const BufferTarget& target);
    // The canvas's changes since the last call, into what the buffers lack.
    static void TakeChanges(View& view);
    static FrameFacts FrameFactsOf(const View& view, FrameClock::time_point now);
    // Attaches what changed and commits, asking for the next frame.
    void Commit(View& view, FrameClock::time_point now);

  private:
    std::unique_ptr<View> NewView(Shell role);

    CanvasForm& wall_;
    const Globals& globals_;
    const Outputs& outputs_;
    bool& changed_;
    std::vector<std::unique_ptr<View>> views_;
};

} // namespace sorvane
