// Ownership of the Wayland objects the window makes or binds: Owned<T> lets each one go when its
// owner does, by the request its interface and version call for (release where the compositor
// knows it, destroy elsewhere). This is the one place that knows how each of them is let go.
#pragma once

#include <memory>

struct wl_callback;
struct wl_compositor;
struct wl_keyboard;
struct wl_output;
struct wl_pointer;
struct wl_registry;
struct wl_seat;
struct wl_shm;
struct wl_surface;
struct wp_fractional_scale_manager_v1;
struct wp_fractional_scale_v1;
struct wp_viewport;
struct wp_viewporter;
struct xdg_surface;
struct xdg_toplevel;
struct xdg_wm_base;
struct zwlr_layer_shell_v1;
struct zwlr_layer_surface_v1;
struct zxdg_output_manager_v1;
struct zxdg_output_v1;

namespace sorvane {

struct ProxyRelease {
    void operator()(wl_callback* proxy) const;
    void operator()(wl_compositor* proxy) const;
    void operator()(wl_keyboard* proxy) const;
    void operator()(wl_output* proxy) const;
    void operator()(wl_pointer* proxy) const;
    void operator()(wl_registry* proxy) const;
    void operator()(wl_seat* proxy) const;
    void operator()(wl_shm* proxy) const;
    void operator()(wl_surface* proxy) const;
    void operator()(wp_fractional_scale_manager_v1* proxy) const;
    void operator()(wp_fractional_scale_v1* proxy) const;
    void operator()(wp_viewport* proxy) const;
    void operator()(wp_viewporter* proxy) const;
    void operator()(xdg_surface* proxy) const;
    void operator()(xdg_toplevel* proxy) const;
    void operator()(xdg_wm_base* proxy) const;
    void operator()(zwlr_layer_shell_v1* proxy) const;
    void operator()(zwlr_layer_surface_v1* proxy) const;
    void operator()(zxdg_output_manager_v1* proxy) const;
    void operator()(zxdg_output_v1* proxy) const;
};

template <typename Proxy> using Owned = std::unique_ptr<Proxy, ProxyRelease>;

} // namespace sorvane
