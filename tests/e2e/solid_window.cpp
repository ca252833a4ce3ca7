// An ordinary application window in one solid colour, full screen on every output of a Wayland
// compositor: the windows a saver must cover. Its pixels are easy to count in a capture. Each is an
// xdg-shell toplevel that asks to be full screen on its own output, drawn at scale 1 whatever the
// output's (the compositor enlarges a solid colour without changing it).
// Usage: solid_window RRGGBB   ("ready" on stdout once every window has been drawn; runs until
// killed). Dependencies: libwayland-client and the xdg-shell protocol code the build makes.
#include "xdg-shell-client-protocol.h"

#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

struct Window {
    std::uint32_t colour = 0;
    wl_shm* shm = nullptr;
    wl_surface* surface = nullptr;
    xdg_surface* shell_surface = nullptr;
    xdg_toplevel* toplevel = nullptr;
    int width = 0, height = 0;
    wl_buffer* buffer = nullptr;
    bool drawn = false;
};

struct Globals {
    wl_compositor* compositor = nullptr;
    wl_shm* shm = nullptr;
    xdg_wm_base* wm_base = nullptr;
    std::vector<wl_output*> outputs;
};

// A buffer of the window's size, all of its colour; the compositor releases nothing we reuse, so a
// new size simply gets a new one.
wl_buffer* SolidBuffer(wl_shm* shm, int width, int height, std::uint32_t colour)
{
    const int stride = width * 4;
    const std::size_t size = static_cast<std::size_t>(stride) * static_cast<std::size_t>(height);
    const int fd = memfd_create("solid_window", MFD_CLOEXEC);
    if (fd < 0 || ftruncate(fd, static_cast<off_t>(size)) != 0)
        return nullptr;
    void* pixels = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (pixels == MAP_FAILED) {
        close(fd);
        return nullptr;
    }
    std::uint32_t* pixel = static_cast<std::uint32_t*>(pixels);
    for (std::size_t i = 0; i < size / 4; ++i)
        pixel[i] = 0xff000000u | colour;
    munmap(pixels, size);
    wl_shm_pool* pool = wl_shm_create_pool(shm, fd, static_cast<std::int32_t>(size));
    wl_buffer* buffer = wl_shm_pool_create_buffer(pool, 0, width, height, stride, WL_SHM_FORMAT_XRGB8888);
    wl_shm_pool_destroy(pool);
    close(fd);
    return buffer;
}

const xdg_wm_base_listener wm_base_listener = {
    [](void*, xdg_wm_base* base, std::uint32_t serial) { xdg_wm_base_pong(base, serial); },
};

const xdg_toplevel_listener toplevel_listener = {
    // configure: the size comes here, and is taken on the surface's configure below.
    [](void* data, xdg_toplevel*, std::int32_t width, std::int32_t height, wl_array*) {
        auto& window = *static_cast<Window*>(data);
        if (width > 0 && height > 0) {
            window.width = width;
            window.height = height;
        }
    },
    [](void*, xdg_toplevel*) {},
    [](void*, xdg_toplevel*, std::int32_t, std::int32_t) {},
    [](void*, xdg_toplevel*, wl_array*) {},
};

const xdg_surface_listener surface_listener = {
    [](void* data, xdg_surface* shell_surface, std::uint32_t serial) {
        auto& window = *static_cast<Window*>(data);
        xdg_surface_ack_configure(shell_surface, serial);
        if (window.width <= 0 || window.height <= 0) {
            window.width = 64;
            window.height = 64;
        }
        if (window.buffer)
            wl_buffer_destroy(window.buffer);
        window.buffer = SolidBuffer(window.shm, window.width, window.height, window.colour);
        if (!window.buffer) {
            std::fprintf(stderr, "solid_window: no buffer\n");
            std::exit(1);
        }
        wl_surface_attach(window.surface, window.buffer, 0, 0);
        wl_surface_damage(window.surface, 0, 0, window.width, window.height);
        wl_surface_commit(window.surface);
        window.drawn = true;
    },
};

const wl_registry_listener registry_listener = {
    [](void* data, wl_registry* registry, std::uint32_t name, const char* interface, std::uint32_t) {
        auto& globals = *static_cast<Globals*>(data);
        if (std::strcmp(interface, wl_compositor_interface.name) == 0)
            globals.compositor =
                static_cast<wl_compositor*>(wl_registry_bind(registry, name, &wl_compositor_interface, 1));
        else if (std::strcmp(interface, wl_shm_interface.name) == 0)
            globals.shm = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
        else if (std::strcmp(interface, xdg_wm_base_interface.name) == 0)
            globals.wm_base =
                static_cast<xdg_wm_base*>(wl_registry_bind(registry, name, &xdg_wm_base_interface, 1));
        else if (std::strcmp(interface, wl_output_interface.name) == 0)
            globals.outputs.push_back(
                static_cast<wl_output*>(wl_registry_bind(registry, name, &wl_output_interface, 1)));
    },
    [](void*, wl_registry*, std::uint32_t) {},
};

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: solid_window RRGGBB\n");
        return 2;
    }
    const auto colour = static_cast<std::uint32_t>(std::strtoul(argv[1], nullptr, 16));
    wl_display* display = wl_display_connect(nullptr);
    if (!display) {
        std::fprintf(stderr, "solid_window: no Wayland compositor\n");
        return 1;
    }
    Globals globals;
    wl_registry_add_listener(wl_display_get_registry(display), &registry_listener, &globals);
    wl_display_roundtrip(display);
    if (!globals.compositor || !globals.shm || !globals.wm_base || globals.outputs.empty()) {
        std::fprintf(stderr, "solid_window: the compositor lacks xdg-shell, shared memory or outputs\n");
        return 1;
    }
    xdg_wm_base_add_listener(globals.wm_base, &wm_base_listener, nullptr);
    std::vector<std::unique_ptr<Window>> windows;
    for (wl_output* output : globals.outputs) {
        auto window = std::make_unique<Window>();
        window->colour = colour & 0xffffffu;
        window->shm = globals.shm;
        window->surface = wl_compositor_create_surface(globals.compositor);
        window->shell_surface = xdg_wm_base_get_xdg_surface(globals.wm_base, window->surface);
        xdg_surface_add_listener(window->shell_surface, &surface_listener, window.get());
        window->toplevel = xdg_surface_get_toplevel(window->shell_surface);
        xdg_toplevel_add_listener(window->toplevel, &toplevel_listener, window.get());
        xdg_toplevel_set_title(window->toplevel, "solid_window");
        xdg_toplevel_set_app_id(window->toplevel, "solid_window");
        xdg_toplevel_set_fullscreen(window->toplevel, output);
        wl_surface_commit(window->surface);
        windows.push_back(std::move(window));
    }
    bool ready = false;
    while (wl_display_dispatch(display) >= 0) {
        if (ready)
            continue;
        ready = true;
        for (const auto& window : windows)
            ready = ready && window->drawn;
        if (ready) {
            wl_display_roundtrip(display);
            std::printf("ready\n");
            std::fflush(stdout);
        }
    }
    return 0;
}
