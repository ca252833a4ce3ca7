// The registry and the globals bound from it (see Globals.h).
#include "platform/wayland/Globals.h"

#include "platform/wayland/Input.h"
#include "platform/wayland/Outputs.h"

#include "fractional-scale-v1-client-protocol.h"
#include "viewporter-client-protocol.h"
#include "wlr-layer-shell-unstable-v1-client-protocol.h"
#include "xdg-output-unstable-v1-client-protocol.h"
#include "xdg-shell-client-protocol.h"
#include <wayland-client.h>

#include <algorithm>
#include <cstring>

namespace sorvane {

namespace {

// wl_surface tells its preferred buffer scale from version 6, which newer libwayland headers know.
#ifdef WL_SURFACE_PREFERRED_BUFFER_SCALE_SINCE_VERSION
constexpr std::uint32_t KnownCompositorVersion = 6;
#else
constexpr std::uint32_t KnownCompositorVersion = 4;
#endif

bool Is(const char* interface, const wl_interface& known) { return std::strcmp(interface, known.name) == 0; }

// Binds the global into owned unless it is bound already.
template <typename Proxy>
void BindOnce(Owned<Proxy>& owned, wl_registry* registry, std::uint32_t name, const wl_interface& interface,
              std::uint32_t version)
{
    if (!owned)
        owned.reset(static_cast<Proxy*>(wl_registry_bind(registry, name, &interface, version)));
}

} // namespace

struct GlobalsListeners {
    static Globals& From(void* data) { return *static_cast<Globals*>(data); }

    static constexpr xdg_wm_base_listener wm_base = {
        [](void*, xdg_wm_base* wm_base, std::uint32_t serial) { xdg_wm_base_pong(wm_base, serial); },
    };

    static constexpr wl_registry_listener registry = {
        [](void* data, wl_registry*, std::uint32_t name, const char* interface, std::uint32_t version) {
            From(data).Global(name, interface, version);
        },
        // global_remove: an output unplugged; its surface goes at the next settling
        [](void* data, wl_registry*, std::uint32_t name) { From(data).outputs_.Remove(name); },
    };
};

void Globals::Listen(wl_display* display)
{
    registry_.reset(wl_display_get_registry(display));
    wl_registry_add_listener(registry_.get(), &GlobalsListeners::registry, this);
}

bool Globals::SetsBufferScale() const
{
    return compositor_version_ >= WL_SURFACE_SET_BUFFER_SCALE_SINCE_VERSION;
}

bool Globals::DamagesInBufferPixels() const
{
    return compositor_version_ >= WL_SURFACE_DAMAGE_BUFFER_SINCE_VERSION;
}

void Globals::Global(std::uint32_t name, const char* interface, std::uint32_t version)
{
    wl_registry* registry = registry_.get();
    if (Is(interface, wl_compositor_interface) && !compositor_) {
        compositor_version_ = std::min(version, KnownCompositorVersion);
        BindOnce(compositor_, registry, name, wl_compositor_interface, compositor_version_);
    } else if (Is(interface, wl_shm_interface)) {
        BindOnce(shm_, registry, name, wl_shm_interface, 1);
    } else if (Is(interface, xdg_wm_base_interface) && !wm_base_) {
        BindOnce(wm_base_, registry, name, xdg_wm_base_interface, 1);
        xdg_wm_base_add_listener(wm_base_.get(), &GlobalsListeners::wm_base, this);
    } else if (Is(interface, zwlr_layer_shell_v1_interface)) {
        BindOnce(layer_shell_, registry, name, zwlr_layer_shell_v1_interface,
                 std::min<std::uint32_t>(version, 4));
    } else if (Is(interface, zxdg_output_manager_v1_interface) && !output_manager_) {
        BindOnce(output_manager_, registry, name, zxdg_output_manager_v1_interface,
                 std::min<std::uint32_t>(version, 3));
        outputs_.Watch(output_manager_.get());
    } else if (Is(interface, wp_viewporter_interface)) {
        BindOnce(viewporter_, registry, name, wp_viewporter_interface, 1);
    } else if (Is(interface, wp_fractional_scale_manager_v1_interface)) {
        BindOnce(fractional_manager_, registry, name, wp_fractional_scale_manager_v1_interface, 1);
    } else if (Is(interface, wl_seat_interface)) {
        input_.AddSeat(registry, name, version);
    } else if (Is(interface, wl_output_interface)) {
        outputs_.Add(registry, name, version);
    }
}

} // namespace sorvane
