// The compositor's registry: the globals the window uses, bound once each at the versions it knows,
// and the globals that come and go handed on (outputs to Outputs, the seat to Input).
// Dependencies: libwayland-client and the protocol code of the shells, xdg-output, viewporter and
// fractional-scale.
#pragma once

#include "platform/wayland/Proxies.h"

#include <cstdint>

struct wl_display;

namespace sorvane {

class Input;
class Outputs;

class Globals {
  public:
    Globals(Outputs& outputs, Input& input) : outputs_(outputs), input_(input) {}

    // Asks for the globals; they are bound as the answer is handled (a round trip).
    void Listen(wl_display* display);

    wl_compositor* Compositor() const { return compositor_.get(); }
    std::uint32_t CompositorVersion() const { return compositor_version_; }
    wl_shm* Shm() const { return shm_.get(); }
    xdg_wm_base* WmBase() const { return wm_base_.get(); }
    zwlr_layer_shell_v1* LayerShell() const { return layer_shell_.get(); }
    wp_viewporter* Viewporter() const { return viewporter_.get(); }
    wp_fractional_scale_manager_v1* FractionalScale() const { return fractional_manager_.get(); }
    // wl_surface.set_buffer_scale is there from version 3 on.
    bool SetsBufferScale() const;
    // wl_surface.damage_buffer is there from version 4 on.
    bool DamagesInBufferPixels() const;

  private:
    void Global(std::uint32_t name, const char* interface, std::uint32_t version);

    Outputs& outputs_;
    Input& input_;
    Owned<wl_registry> registry_;
    Owned<wl_compositor> compositor_;
    std::uint32_t compositor_version_ = 0;
    Owned<wl_shm> shm_;
    Owned<xdg_wm_base> wm_base_;
    Owned<zwlr_layer_shell_v1> layer_shell_;
    Owned<zxdg_output_manager_v1> output_manager_;
    Owned<wp_viewporter> viewporter_;
    Owned<wp_fractional_scale_manager_v1> fractional_manager_;

    friend struct GlobalsListeners;
};

} // namespace sorvane
