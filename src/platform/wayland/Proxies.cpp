// How each Wayland object the window owns is let go (see Proxies.h).
#include "platform/wayland/Proxies.h"

#include "fractional-scale-v1-client-protocol.h"
#include "viewporter-client-protocol.h"
#include "wlr-layer-shell-unstable-v1-client-protocol.h"
#include "xdg-output-unstable-v1-client-protocol.h"
#include "xdg-shell-client-protocol.h"
#include <wayland-client.h>

namespace sorvane {

namespace {

template <typename Proxy> std::uint32_t VersionOf(Proxy* proxy)
{
    return wl_proxy_get_version(reinterpret_cast<wl_proxy*>(proxy));
}

} // namespace

void ProxyRelease::operator()(wl_callback* proxy) const { wl_callback_destroy(proxy); }
void ProxyRelease::operator()(wl_compositor* proxy) const { wl_compositor_destroy(proxy); }
void ProxyRelease::operator()(wl_shm* proxy) const { wl_shm_destroy(proxy); }
void ProxyRelease::operator()(wl_registry* proxy) const { wl_registry_destroy(proxy); }
void ProxyRelease::operator()(wl_surface* proxy) const { wl_surface_destroy(proxy); }

// Input devices and outputs have a release request from some version on, which also tells the
// compositor to stop sending events; older ones can only be forgotten on our side.
void ProxyRelease::operator()(wl_keyboard* proxy) const
{
    if (VersionOf(proxy) >= WL_KEYBOARD_RELEASE_SINCE_VERSION)
        wl_keyboard_release(proxy);
    else
        wl_keyboard_destroy(proxy);
}

void ProxyRelease::operator()(wl_pointer* proxy) const
{
    if (VersionOf(proxy) >= WL_POINTER_RELEASE_SINCE_VERSION)
        wl_pointer_release(proxy);
    else
        wl_pointer_destroy(proxy);
}

void ProxyRelease::operator()(wl_seat* proxy) const
{
    if (VersionOf(proxy) >= WL_SEAT_RELEASE_SINCE_VERSION)
        wl_seat_release(proxy);
    else
        wl_seat_destroy(proxy);
}

void ProxyRelease::operator()(wl_output* proxy) const
{
    if (VersionOf(proxy) >= WL_OUTPUT_RELEASE_SINCE_VERSION)
        wl_output_release(proxy);
    else
        wl_output_destroy(proxy);
}

void ProxyRelease::operator()(wp_fractional_scale_manager_v1* proxy) const
{
    wp_fractional_scale_manager_v1_destroy(proxy);
}
void ProxyRelease::operator()(wp_fractional_scale_v1* proxy) const { wp_fractional_scale_v1_destroy(proxy); }
void ProxyRelease::operator()(wp_viewport* proxy) const { wp_viewport_destroy(proxy); }
void ProxyRelease::operator()(wp_viewporter* proxy) const { wp_viewporter_destroy(proxy); }
void ProxyRelease::operator()(xdg_surface* proxy) const { xdg_surface_destroy(proxy); }
void ProxyRelease::operator()(xdg_toplevel* proxy) const { xdg_toplevel_destroy(proxy); }
void ProxyRelease::operator()(xdg_wm_base* proxy) const { xdg_wm_base_destroy(proxy); }
void ProxyRelease::operator()(zwlr_layer_surface_v1* proxy) const { zwlr_layer_surface_v1_destroy(proxy); }
void ProxyRelease::operator()(zxdg_output_manager_v1* proxy) const { zxdg_output_manager_v1_destroy(proxy); }
void ProxyRelease::operator()(zxdg_output_v1* proxy) const { zxdg_output_v1_destroy(proxy); }

// Before version 3 the layer shell has no destroy request: the object is forgotten on our side.
void ProxyRelease::operator()(zwlr_layer_shell_v1* proxy) const
{
    if (VersionOf(proxy) >= ZWLR_LAYER_SHELL_V1_DESTROY_SINCE_VERSION)
        zwlr_layer_shell_v1_destroy(proxy);
    else
        wl_proxy_destroy(reinterpret_cast<wl_proxy*>(proxy));
}

} // namespace sorvane
