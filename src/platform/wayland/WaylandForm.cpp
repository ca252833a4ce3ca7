// The Wayland window: a layer surface on every output (or one full-screen xdg-shell toplevel where
// the compositor has no layer shell), each showing its part of the one rain through two wl_shm
// buffers; events turned into the program's endings; messages drawn on every surface.
// Limits: never hosted; no decorations. Dependencies: libwayland-client, the protocol code from
// wayland-scanner, libxkbcommon, the canvas.
#include "platform/wayland/WaylandForm.h"

#include "common/Ending.h"
#include "platform/canvas/MessageText.h"
#include "platform/posix/EndingSignals.h"
#include "platform/wayland/ShmBuffers.h"
#include "platform/wayland/WallLayout.h"

#include "fractional-scale-v1-client-protocol.h"
#include "viewporter-client-protocol.h"
#include "wlr-layer-shell-unstable-v1-client-protocol.h"
#include "xdg-output-unstable-v1-client-protocol.h"
#include "xdg-shell-client-protocol.h"
#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <iostream>
#include <poll.h>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

namespace sorvane {

namespace {

// Linux input event codes, as wl_keyboard reports them: what Return and keypad Enter are when the
// keymap cannot be read.
constexpr std::uint32_t KeyEnter = 28;
constexpr std::uint32_t KeyKeypadEnter = 96;
// XKB numbers keys from 8 up.
constexpr std::uint32_t XkbKeyOffset = 8;

// The toplevel's size until the compositor says otherwise (a configure of 0 x 0 leaves it to us).
constexpr int FallbackWidth = 640;
constexpr int FallbackHeight = 480;
// How long a compositor may take to make the toplevel full screen once it is mapped.
constexpr std::chrono::milliseconds FullScreenWait{1000};

constexpr const char* OkPrompt = "[ OK ]";
constexpr const char* LayerNamespace = "sorvane";

// wl_surface tells its preferred buffer scale from version 6, which newer libwayland headers know.
#ifdef WL_SURFACE_PREFERRED_BUFFER_SCALE_SINCE_VERSION
constexpr std::uint32_t CompositorVersion = 6;
#else
constexpr std::uint32_t CompositorVersion = 4;
#endif

} // namespace

// One wl_output the compositor offers.
struct Output {
    WaylandState* state = nullptr;
    std::uint32_t name = 0; // in the registry
    std::uint32_t version = 0;
    wl_output* output = nullptr;
    zxdg_output_v1* xdg_output = nullptr;
    int geometry_x = 0;
    int geometry_y = 0;
    int logical_x = 0;
    int logical_y = 0;
    bool has_logical_position = false;
    int scale = 1;
    bool done = false;    // its description is complete
    bool removed = false; // its global is gone

    // Ready for a surface once the compositor has said where it is.
    bool Ready() const { return done && !removed && (!xdg_output || has_logical_position); }
    int X() const { return has_logical_position ? logical_x : geometry_x; }
    int Y() const { return has_logical_position ? logical_y : geometry_y; }
};

// One surface: a layer surface on an output, or the full-screen toplevel.
struct View {
    WaylandState* state = nullptr;
    Output* output = nullptr; // the layer surface's output, or the output the toplevel entered
    wl_surface* surface = nullptr;
    zwlr_layer_surface_v1* layer = nullptr;
    xdg_surface* shell_surface = nullptr;
    xdg_toplevel* toplevel = nullptr;
    wp_viewport* viewport = nullptr;
    wp_fractional_scale_v1* fractional = nullptr;
    std::uint32_t fractional_120 = 0;
    int preferred_buffer_scale = 0;

    bool configured = false;
    bool configure_waiting = false;
    std::uint32_t configure_serial = 0;
    int configure_width = 0;
    int configure_height = 0;
    bool configure_fullscreen = false;
    bool fullscreen = false;
    bool closed = false;
    // A configure wants a commit even where nothing changed.
    bool commit_wanted = false;

    // The surface's size in logical units and its scale, as its buffers have them.
    int width = 0;
    int height = 0;
    SurfaceScale scale;
    std::unique_ptr<ShmBuffers> buffers;
    Canvas* canvas = nullptr;
    // Buffers of this size could not be had; asking again each frame would only fail again.
    std::pair<int, int> refused_size{-1, -1};
};

struct WaylandState {
    CanvasWallForm* wall = nullptr;
    std::optional<double> user_scale;

    wl_display* display = nullptr;
    wl_registry* registry = nullptr;
    wl_compositor* compositor = nullptr;
    std::uint32_t compositor_version = 0;
    wl_shm* shm = nullptr;
    xdg_wm_base* wm_base = nullptr;
    zwlr_layer_shell_v1* layer_shell = nullptr;
    std::uint32_t layer_shell_version = 0;
    zxdg_output_manager_v1* output_manager = nullptr;
    wp_viewporter* viewporter = nullptr;
    wp_fractional_scale_manager_v1* fractional_manager = nullptr;
    wl_seat* seat = nullptr;
    wl_pointer* pointer = nullptr;
    wl_keyboard* keyboard = nullptr;
    // The keyboard's keymap says which key is Return: a virtual keyboard may put it anywhere.
    xkb_context* xkb = nullptr;
    xkb_keymap* keymap = nullptr;
    xkb_state* key_state = nullptr;

    std::vector<std::unique_ptr<Output>> outputs;
    std::vector<std::unique_ptr<View>> views;
    // A layer surface per output; false: the one toplevel.
    bool layered = false;
    bool shown = false;
    // Something moved, came, went or changed scale: the wall is laid out again.
    bool relayout = false;

    bool button_pressed = false;
    bool enter_pressed = false;
    bool hung_up = false;
    // The compositor closed a surface for good, or took the last output away.
    bool dismissed = false;

    // The message on the surfaces, if one is up.
    bool message_up = false;
    std::string message_text;
    std::string message_caption;

    EndingSignals signals;

    bool Ended() const { return EndingSignals::Received() || button_pressed || hung_up || dismissed; }

    Output* OutputOf(const wl_output* output)
    {
        for (auto& known : outputs)
            if (known->output == output)
                return known.get();
        return nullptr;
    }

    void AddOutput(std::uint32_t name, std::uint32_t version);
    void WatchOutput(Output& output);
    void ForgetOutput(Output& output);
    std::unique_ptr<View> NewView();
    void MakeLayerView(Output& output);
    void MakeToplevelView();
    void DropView(View& view);
    void Settle();
    void ApplyConfigure(View& view);
    void UpdateBuffers(View& view);
    void LayOut();
    void DrawMessage();
    void Present();
    void Pump(int timeout_milliseconds);
    void Flush();
    void Roundtrip();

    void DropKeymap()
    {
        if (key_state)
            xkb_state_unref(key_state);
        if (keymap)
            xkb_keymap_unref(keymap);
        key_state = nullptr;
        keymap = nullptr;
    }

    void ReadKeymap(std::uint32_t format, int fd, std::uint32_t size)
    {
        DropKeymap();
        if (format != WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1)
            return;
        if (!xkb)
            xkb = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
        void* text = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
        if (!xkb || text == MAP_FAILED)
            return;
        keymap = xkb_keymap_new_from_buffer(xkb, static_cast<const char*>(text),
                                            strnlen(static_cast<const char*>(text), size),
                                            XKB_KEYMAP_FORMAT_TEXT_V1, XKB_KEYMAP_COMPILE_NO_FLAGS);
        munmap(text, size);
        if (keymap)
            key_state = xkb_state_new(keymap);
    }

    bool IsEnter(std::uint32_t key) const
    {
        if (!key_state)
            return key == KeyEnter || key == KeyKeypadEnter;
        const xkb_keysym_t symbol = xkb_state_key_get_one_sym(key_state, key + XkbKeyOffset);
        return symbol == XKB_KEY_Return || symbol == XKB_KEY_KP_Enter;
    }
};

namespace {

using State = WaylandState;

State& StateOf(void* data) { return *static_cast<State*>(data); }
Output& OutputFrom(void* data) { return *static_cast<Output*>(data); }
View& ViewFrom(void* data) { return *static_cast<View*>(data); }

const xdg_wm_base_listener wm_base_listener = {
    [](void*, xdg_wm_base* wm_base, std::uint32_t serial) { xdg_wm_base_pong(wm_base, serial); },
};

const wl_output_listener output_listener = {
    // geometry: the position that counts where there is no xdg-output
    [](void* data, wl_output*, std::int32_t x, std::int32_t y, std::int32_t, std::int32_t, std::int32_t,
       const char*, const char*, std::int32_t) {
        OutputFrom(data).geometry_x = x;
        OutputFrom(data).geometry_y = y;
    },
    [](void*, wl_output*, std::uint32_t, std::int32_t, std::int32_t, std::int32_t) {}, // mode
    // done
    [](void* data, wl_output*) {
        OutputFrom(data).done = true;
        OutputFrom(data).state->relayout = true;
    },
    // scale
    [](void* data, wl_output*, std::int32_t factor) { OutputFrom(data).scale = factor; },
    [](void*, wl_output*, const char*) {}, // name
    [](void*, wl_output*, const char*) {}, // description
};

const zxdg_output_v1_listener xdg_output_listener = {
    // logical_position
    [](void* data, zxdg_output_v1*, std::int32_t x, std::int32_t y) {
        Output& output = OutputFrom(data);
        output.logical_x = x;
        output.logical_y = y;
        output.has_logical_position = true;
        output.state->relayout = true;
    },
    [](void*, zxdg_output_v1*, std::int32_t, std::int32_t) {}, // logical_size: the surface's own counts
    // done: before version 3 the end of a change; wl_output.done from then on
    [](void* data, zxdg_output_v1*) { OutputFrom(data).state->relayout = true; },
    [](void*, zxdg_output_v1*, const char*) {}, // name
    [](void*, zxdg_output_v1*, const char*) {}, // description
};

const zwlr_layer_surface_v1_listener layer_listener = {
    // configure
    [](void* data, zwlr_layer_surface_v1*, std::uint32_t serial, std::uint32_t width, std::uint32_t height) {
        View& view = ViewFrom(data);
        view.configured = true;
        view.configure_waiting = true;
        view.configure_serial = serial;
        view.configure_width = static_cast<int>(width);
        view.configure_height = static_cast<int>(height);
    },
    // closed
    [](void* data, zwlr_layer_surface_v1*) { ViewFrom(data).closed = true; },
};

const xdg_surface_listener shell_surface_listener = {
    [](void* data, xdg_surface*, std::uint32_t serial) {
        View& view = ViewFrom(data);
        view.configured = true;
        view.configure_waiting = true;
        view.configure_serial = serial;
    },
};

const xdg_toplevel_listener toplevel_listener = {
    // configure
    [](void* data, xdg_toplevel*, std::int32_t width, std::int32_t height, wl_array* states) {
        View& view = ViewFrom(data);
        view.configure_width = width;
        view.configure_height = height;
        view.configure_fullscreen = false;
        const auto* first = static_cast<const std::uint32_t*>(states->data);
        for (const auto* entry = first; entry != first + states->size / sizeof(std::uint32_t); ++entry)
            view.configure_fullscreen = view.configure_fullscreen || *entry == XDG_TOPLEVEL_STATE_FULLSCREEN;
    },
    // close
    [](void* data, xdg_toplevel*) { ViewFrom(data).closed = true; },
    [](void*, xdg_toplevel*, std::int32_t, std::int32_t) {}, // configure_bounds
    [](void*, xdg_toplevel*, wl_array*) {},                  // wm_capabilities
};

const wl_surface_listener surface_listener = {
    // enter: the toplevel takes the scale of the output it is on
    [](void* data, wl_surface*, wl_output* output) {
        View& view = ViewFrom(data);
        if (!view.layer) {
            view.output = view.state->OutputOf(output);
            view.state->relayout = true;
        }
    },
    [](void*, wl_surface*, wl_output*) {}, // leave
#ifdef WL_SURFACE_PREFERRED_BUFFER_SCALE_SINCE_VERSION
    // preferred_buffer_scale
    [](void* data, wl_surface*, std::int32_t factor) {
        ViewFrom(data).preferred_buffer_scale = factor;
        ViewFrom(data).state->relayout = true;
    },
    [](void*, wl_surface*, std::uint32_t) {}, // preferred_buffer_transform
#endif
};

const wp_fractional_scale_v1_listener fractional_listener = {
    // preferred_scale
    [](void* data, wp_fractional_scale_v1*, std::uint32_t scale) {
        ViewFrom(data).fractional_120 = scale;
        ViewFrom(data).state->relayout = true;
    },
};

const wl_pointer_listener pointer_listener = {
    // enter: no pointer over the rain, whichever surface it enters
    [](void*, wl_pointer* pointer, std::uint32_t serial, wl_surface*, wl_fixed_t, wl_fixed_t) {
        wl_pointer_set_cursor(pointer, serial, nullptr, 0, 0);
    },
    [](void*, wl_pointer*, std::uint32_t, wl_surface*) {},                   // leave
    [](void*, wl_pointer*, std::uint32_t, wl_fixed_t, wl_fixed_t) {},        // motion
    [](void* data, wl_pointer*, std::uint32_t, std::uint32_t, std::uint32_t, // button
       std::uint32_t state) {
        if (state == WL_POINTER_BUTTON_STATE_PRESSED)
            StateOf(data).button_pressed = true;
    },
    [](void*, wl_pointer*, std::uint32_t, std::uint32_t, wl_fixed_t) {}, // axis
    [](void*, wl_pointer*) {},                                           // frame
    [](void*, wl_pointer*, std::uint32_t) {},                            // axis_source
    [](void*, wl_pointer*, std::uint32_t, std::uint32_t) {},             // axis_stop
    [](void*, wl_pointer*, std::uint32_t, std::int32_t) {},              // axis_discrete
    [](void*, wl_pointer*, std::uint32_t, std::int32_t) {},              // axis_value120
};

const wl_keyboard_listener keyboard_listener = {
    // keymap
    [](void* data, wl_keyboard*, std::uint32_t format, std::int32_t fd, std::uint32_t size) {
        StateOf(data).ReadKeymap(format, fd, size);
        close(fd);
    },
    [](void*, wl_keyboard*, std::uint32_t, wl_surface*, wl_array*) {}, // enter
    [](void*, wl_keyboard*, std::uint32_t, wl_surface*) {},            // leave
    [](void* data, wl_keyboard*, std::uint32_t, std::uint32_t, std::uint32_t key, std::uint32_t state) {
        if (state == WL_KEYBOARD_KEY_STATE_PRESSED && StateOf(data).IsEnter(key))
            StateOf(data).enter_pressed = true;
    },
    // modifiers: a level of the keymap may hold another symbol
    [](void* data, wl_keyboard*, std::uint32_t, std::uint32_t depressed, std::uint32_t latched,
       std::uint32_t locked, std::uint32_t group) {
        if (StateOf(data).key_state)
            xkb_state_update_mask(StateOf(data).key_state, depressed, latched, locked, 0, 0, group);
    },
    [](void*, wl_keyboard*, std::int32_t, std::int32_t) {}, // repeat_info
};

const wl_seat_listener seat_listener = {
    // capabilities: devices come and go (a virtual keyboard, a mouse plugged in)
    [](void* data, wl_seat* seat, std::uint32_t capabilities) {
        State& state = StateOf(data);
        const bool pointer = capabilities & WL_SEAT_CAPABILITY_POINTER;
        const bool keyboard = capabilities & WL_SEAT_CAPABILITY_KEYBOARD;
        if (pointer && !state.pointer) {
            state.pointer = wl_seat_get_pointer(seat);
            wl_pointer_add_listener(state.pointer, &pointer_listener, data);
        } else if (!pointer && state.pointer) {
            wl_pointer_destroy(state.pointer);
            state.pointer = nullptr;
        }
        if (keyboard && !state.keyboard) {
            state.keyboard = wl_seat_get_keyboard(seat);
            wl_keyboard_add_listener(state.keyboard, &keyboard_listener, data);
        } else if (!keyboard && state.keyboard) {
            wl_keyboard_destroy(state.keyboard);
            state.keyboard = nullptr;
        }
    },
    [](void*, wl_seat*, const char*) {}, // name
};

template <typename Proxy>
Proxy* Bind(wl_registry* registry, std::uint32_t name, const wl_interface& interface, std::uint32_t version)
{
    return static_cast<Proxy*>(wl_registry_bind(registry, name, &interface, version));
}

bool Is(const char* interface, const wl_interface& known) { return std::strcmp(interface, known.name) == 0; }

const wl_registry_listener registry_listener = {
    // global
    [](void* data, wl_registry* registry, std::uint32_t name, const char* interface, std::uint32_t version) {
        State& state = StateOf(data);
        if (Is(interface, wl_compositor_interface) && !state.compositor) {
            state.compositor_version = std::min(version, CompositorVersion);
            state.compositor =
                Bind<wl_compositor>(registry, name, wl_compositor_interface, state.compositor_version);
        } else if (Is(interface, wl_shm_interface) && !state.shm) {
            state.shm = Bind<wl_shm>(registry, name, wl_shm_interface, 1);
        } else if (Is(interface, xdg_wm_base_interface) && !state.wm_base) {
            state.wm_base = Bind<xdg_wm_base>(registry, name, xdg_wm_base_interface, 1);
            xdg_wm_base_add_listener(state.wm_base, &wm_base_listener, data);
        } else if (Is(interface, zwlr_layer_shell_v1_interface) && !state.layer_shell) {
            state.layer_shell_version = std::min<std::uint32_t>(version, 4);
            state.layer_shell = Bind<zwlr_layer_shell_v1>(registry, name, zwlr_layer_shell_v1_interface,
                                                          state.layer_shell_version);
        } else if (Is(interface, zxdg_output_manager_v1_interface) && !state.output_manager) {
            state.output_manager = Bind<zxdg_output_manager_v1>(
                registry, name, zxdg_output_manager_v1_interface, std::min<std::uint32_t>(version, 3));
            for (auto& output : state.outputs)
                state.WatchOutput(*output);
        } else if (Is(interface, wp_viewporter_interface) && !state.viewporter) {
            state.viewporter = Bind<wp_viewporter>(registry, name, wp_viewporter_interface, 1);
        } else if (Is(interface, wp_fractional_scale_manager_v1_interface) && !state.fractional_manager) {
            state.fractional_manager = Bind<wp_fractional_scale_manager_v1>(
                registry, name, wp_fractional_scale_manager_v1_interface, 1);
        } else if (Is(interface, wl_seat_interface) && !state.seat) {
            state.seat =
                Bind<wl_seat>(registry, name, wl_seat_interface, std::min<std::uint32_t>(version, 5));
            wl_seat_add_listener(state.seat, &seat_listener, data);
        } else if (Is(interface, wl_output_interface)) {
            state.AddOutput(name, version);
        }
    },
    // global_remove: an output unplugged; its surface goes at the next settling
    [](void* data, wl_registry*, std::uint32_t name) {
        State& state = StateOf(data);
        for (auto& output : state.outputs) {
            if (output->name == name) {
                output->removed = true;
                state.relayout = true;
            }
        }
    },
};

std::string ConnectionLost(wl_display* display)
{
    const int error = wl_display_get_error(display);
    if (error != EPROTO)
        return std::string("lost the connection to the Wayland compositor: ") + std::strerror(error);
    const wl_interface* interface = nullptr;
    std::uint32_t id = 0;
    const std::uint32_t code = wl_display_get_protocol_error(display, &interface, &id);
    return std::string("the Wayland compositor refused a request (") + (interface ? interface->name : "?") +
           " error " + std::to_string(code) + ")";
}

// The compositor closed the connection: the way some lockers stop their saver, and no failure.
bool HungUp(int error) { return error == EPIPE || error == ECONNRESET; }

} // namespace

void WaylandState::AddOutput(std::uint32_t name, std::uint32_t version)
{
    auto output = std::make_unique<Output>();
    output->state = this;
    output->name = name;
    output->version = std::min<std::uint32_t>(version, 4);
    output->output = Bind<wl_output>(registry, name, wl_output_interface, output->version);
    wl_output_add_listener(output->output, &output_listener, output.get());
    outputs.push_back(std::move(output));
    WatchOutput(*outputs.back());
}

void WaylandState::WatchOutput(Output& output)
{
    if (!output_manager || output.xdg_output)
        return;
    output.xdg_output = zxdg_output_manager_v1_get_xdg_output(output_manager, output.output);
    zxdg_output_v1_add_listener(output.xdg_output, &xdg_output_listener, &output);
}

void WaylandState::ForgetOutput(Output& output)
{
    for (auto& view : views)
        if (view->output == &output)
            view->output = nullptr;
    if (output.xdg_output)
        zxdg_output_v1_destroy(output.xdg_output);
    if (output.version >= WL_OUTPUT_RELEASE_SINCE_VERSION)
        wl_output_release(output.output);
    else
        wl_output_destroy(output.output);
    std::erase_if(outputs, [&](const std::unique_ptr<Output>& known) { return known.get() == &output; });
}

// A surface of our own, told its preferred scale where the compositor has one to tell.
std::unique_ptr<View> WaylandState::NewView()
{
    auto view = std::make_unique<View>();
    view->state = this;
    view->surface = wl_compositor_create_surface(compositor);
    wl_surface_add_listener(view->surface, &surface_listener, view.get());
    if (fractional_manager) {
        view->fractional =
            wp_fractional_scale_manager_v1_get_fractional_scale(fractional_manager, view->surface);
        wp_fractional_scale_v1_add_listener(view->fractional, &fractional_listener, view.get());
    }
    return view;
}

void WaylandState::MakeLayerView(Output& output)
{
    std::unique_ptr<View> view = NewView();
    view->output = &output;
    view->layer = zwlr_layer_shell_v1_get_layer_surface(layer_shell, view->surface, output.output,
                                                        ZWLR_LAYER_SHELL_V1_LAYER_OVERLAY, LayerNamespace);
    zwlr_layer_surface_v1_add_listener(view->layer, &layer_listener, view.get());
    zwlr_layer_surface_v1_set_anchor(
        view->layer, ZWLR_LAYER_SURFACE_V1_ANCHOR_TOP | ZWLR_LAYER_SURFACE_V1_ANCHOR_BOTTOM |
                         ZWLR_LAYER_SURFACE_V1_ANCHOR_LEFT | ZWLR_LAYER_SURFACE_V1_ANCHOR_RIGHT);
    zwlr_layer_surface_v1_set_size(view->layer, 0, 0);
    // Over panels, not beside them.
    zwlr_layer_surface_v1_set_exclusive_zone(view->layer, -1);
    // Keys go to the saver, which ignores them, and never to the window underneath.
    zwlr_layer_surface_v1_set_keyboard_interactivity(view->layer,
                                                     ZWLR_LAYER_SURFACE_V1_KEYBOARD_INTERACTIVITY_EXCLUSIVE);
    // No buffer may be attached before the first configure, which this commit asks for.
    wl_surface_commit(view->surface);
    views.push_back(std::move(view));
}

void WaylandState::MakeToplevelView()
{
    std::unique_ptr<View> view = NewView();
    view->shell_surface = xdg_wm_base_get_xdg_surface(wm_base, view->surface);
    xdg_surface_add_listener(view->shell_surface, &shell_surface_listener, view.get());
    view->toplevel = xdg_surface_get_toplevel(view->shell_surface);
    xdg_toplevel_add_listener(view->toplevel, &toplevel_listener, view.get());
    xdg_toplevel_set_title(view->toplevel, "Form1");
    xdg_toplevel_set_app_id(view->toplevel, "sorvane");
    // Asked before the first commit, so that the first configure already carries the screen's size
    // and nothing is ever drawn at another.
    xdg_toplevel_set_fullscreen(view->toplevel, nullptr);
    wl_surface_commit(view->surface);
    views.push_back(std::move(view));
}

void WaylandState::DropView(View& view)
{
    if (view.canvas)
        wall->RemoveCanvas(*view.canvas);
    view.buffers.reset();
    if (view.fractional)
        wp_fractional_scale_v1_destroy(view.fractional);
    if (view.viewport)
        wp_viewport_destroy(view.viewport);
    if (view.layer)
        zwlr_layer_surface_v1_destroy(view.layer);
    if (view.toplevel)
        xdg_toplevel_destroy(view.toplevel);
    if (view.shell_surface)
        xdg_surface_destroy(view.shell_surface);
    wl_surface_destroy(view.surface);
    std::erase_if(views, [&](const std::unique_ptr<View>& known) { return known.get() == &view; });
    relayout = true;
}

void WaylandState::Flush()
{
    // A full socket (a compositor slow to read) is no failure: the rest goes with the next flush. A
    // closed one is found out by the next read too.
    if (wl_display_flush(display) < 0 && errno != EAGAIN) {
        if (HungUp(errno))
            hung_up = true;
        else
            throw RunTimeError(ConnectionLost(display));
    }
}

void WaylandState::Pump(int timeout_milliseconds)
{
    if (hung_up)
        return;
    while (wl_display_prepare_read(display) != 0) {
        if (wl_display_dispatch_pending(display) < 0)
            break;
    }
    if (!wl_display_get_error(display)) {
        Flush();
        pollfd watched{wl_display_get_fd(display), POLLIN, 0};
        // A signal cuts the wait short (EINTR); the caller looks at the flag.
        if (poll(&watched, 1, timeout_milliseconds) > 0)
            wl_display_read_events(display);
        else
            wl_display_cancel_read(display);
        wl_display_dispatch_pending(display);
    }
    if (const int error = wl_display_get_error(display)) {
        if (!HungUp(error))
            throw RunTimeError(ConnectionLost(display));
        hung_up = true;
    }
}

void WaylandState::Roundtrip()
{
    if (!hung_up && wl_display_roundtrip(display) < 0) {
        if (!HungUp(wl_display_get_error(display)))
            throw RunTimeError(ConnectionLost(display));
        hung_up = true;
    }
}

// Brings the surfaces in line with what the compositor said since the last time: surfaces for new
// outputs, none for removed ones, configures answered, buffers at each surface's size and scale,
// and the wall laid out again where anything moved.
void WaylandState::Settle()
{
    if (hung_up)
        return;
    // A layer surface is closed when its output goes away, and the output's removal comes with it;
    // one round trip lets a removal that is on its way arrive before the close is taken as the
    // compositor's wish to end the saver.
    const auto closed_alone = [](const std::unique_ptr<View>& view) {
        return view->closed && !(view->layer && view->output && view->output->removed);
    };
    if (layered && std::any_of(views.begin(), views.end(), closed_alone))
        Roundtrip();
    if (hung_up || std::any_of(views.begin(), views.end(), closed_alone)) {
        dismissed = !hung_up;
        return;
    }
    for (std::size_t i = views.size(); i-- > 0;) {
        View& view = *views[i];
        if (layered && (view.closed || !view.output || view.output->removed))
            DropView(view);
    }
    for (std::size_t i = outputs.size(); i-- > 0;) {
        if (outputs[i]->removed)
            ForgetOutput(*outputs[i]);
    }
    if (layered) {
        for (auto& output : outputs) {
            const bool covered =
                std::any_of(views.begin(), views.end(),
                            [&](const std::unique_ptr<View>& view) { return view->output == output.get(); });
            if (output->Ready() && !covered)
                MakeLayerView(*output);
        }
        if (shown && views.empty()) {
            // The last output went: nothing is left to cover.
            dismissed = true;
            return;
        }
    }
    for (auto& view : views) {
        if (view->configure_waiting)
            ApplyConfigure(*view);
        if (view->configured)
            UpdateBuffers(*view);
    }
    if (relayout)
        LayOut();
}

void WaylandState::ApplyConfigure(View& view)
{
    view.configure_waiting = false;
    if (view.layer)
        zwlr_layer_surface_v1_ack_configure(view.layer, view.configure_serial);
    else
        xdg_surface_ack_configure(view.shell_surface, view.configure_serial);
    view.fullscreen = view.configure_fullscreen;
    view.commit_wanted = true;
    relayout = true;
}

void WaylandState::UpdateBuffers(View& view)
{
    // Zero leaves the size to us: the size in use, or a stand-in before there is one.
    const int width = view.configure_width > 0 ? view.configure_width
                      : view.width > 0         ? view.width
                                               : FallbackWidth;
    const int height = view.configure_height > 0 ? view.configure_height
                       : view.height > 0         ? view.height
                                                 : FallbackHeight;
    const int integer_scale = compositor_version < WL_SURFACE_SET_BUFFER_SCALE_SINCE_VERSION ? 1
                              : view.preferred_buffer_scale > 0 ? view.preferred_buffer_scale
                              : view.output                     ? view.output->scale
                                                                : 1;
    const SurfaceScale scale = PickSurfaceScale(viewporter ? view.fractional_120 : 0, integer_scale);
    const std::pair<int, int> size = BufferSize(width, height, scale);
    if (view.buffers && view.width == width && view.height == height &&
        view.scale.buffer_scale == scale.buffer_scale && view.scale.viewport == scale.viewport)
        return;
    if (size == view.refused_size)
        return;
    std::unique_ptr<ShmBuffers> made;
    try {
        made = std::make_unique<ShmBuffers>(shm, size.first, size.second);
    } catch (const RunTimeError&) {
        view.refused_size = size;
        // With a message up, the surface keeps showing it on the buffers it has.
        if (message_up)
            return;
        throw;
    }
    view.buffers = std::move(made);
    view.refused_size = {-1, -1};
    view.width = width;
    view.height = height;
    view.scale = scale;
    if (scale.viewport) {
        if (!view.viewport)
            view.viewport = wp_viewporter_get_viewport(viewporter, view.surface);
        wp_viewport_set_destination(view.viewport, width, height);
        wl_surface_set_buffer_scale(view.surface, 1);
    } else {
        if (view.viewport) {
            wp_viewport_destroy(view.viewport);
            view.viewport = nullptr;
        }
        if (compositor_version >= WL_SURFACE_SET_BUFFER_SCALE_SINCE_VERSION)
            wl_surface_set_buffer_scale(view.surface, scale.integer_scale);
    }
    if (!view.canvas)
        view.canvas = &wall->AddCanvas();
    // What was drawn stays where it was, as far as it fits; new area gets the background.
    view.canvas->Resize(size.first, size.second);
    relayout = true;
}

void WaylandState::LayOut()
{
    relayout = false;
    std::vector<OutputArea> areas;
    std::vector<View*> placed;
    for (auto& view : views) {
        if (!view->canvas)
            continue;
        OutputArea area;
        if (layered && view->output) {
            area.area.x = view->output->X();
            area.area.y = view->output->Y();
        }
        area.area.width = view->width;
        area.area.height = view->height;
        area.buffer_scale = view->scale.buffer_scale;
        areas.push_back(area);
        placed.push_back(view.get());
    }
    const Wall laid_out = LayOutWall(areas, user_scale);
    wall->SetArea(laid_out.width, laid_out.height);
    for (std::size_t i = 0; i < placed.size(); ++i) {
        Canvas& canvas = *placed[i]->canvas;
        wall->Place(canvas, laid_out.panels[i].x, laid_out.panels[i].y);
        if (canvas.DisplayDensity() != laid_out.panels[i].density)
            canvas.SetDensity(laid_out.panels[i].density);
    }
    if (message_up)
        DrawMessage();
}

void WaylandState::DrawMessage()
{
    for (auto& view : views) {
        if (view->canvas)
            DrawScreenMessage(*view->canvas, ScreenMessage{message_text, message_caption, OkPrompt});
    }
}

void WaylandState::Present()
{
    if (hung_up)
        return;
    for (auto& view : views) {
        if (!view->buffers)
            continue;
        view->buffers->Changed(view->canvas->TakeDirty());
        if (view->commit_wanted)
            view->buffers->ChangedAll();
        if (view->buffers->Attach(view->surface, *view->canvas, compositor_version >= 4)) {
            wl_surface_commit(view->surface);
            view->commit_wanted = false;
        }
    }
    Flush();
}

wl_display* ConnectWayland() { return wl_display_connect(nullptr); }

WaylandForm::WaylandForm(const std::string& font_file, wl_display* display, std::optional<double> scale)
    : CanvasWallForm(font_file), state_(std::make_unique<WaylandState>())
{
    state_->wall = this;
    state_->user_scale = scale;
    state_->display = display;
}

WaylandForm::~WaylandForm()
{
    State& state = *state_;
    while (!state.views.empty())
        state.DropView(*state.views.back());
    while (!state.outputs.empty())
        state.ForgetOutput(*state.outputs.back());
    if (state.pointer)
        wl_pointer_destroy(state.pointer);
    if (state.keyboard)
        wl_keyboard_destroy(state.keyboard);
    state.DropKeymap();
    if (state.xkb)
        xkb_context_unref(state.xkb);
    if (state.seat)
        wl_seat_destroy(state.seat);
    if (state.fractional_manager)
        wp_fractional_scale_manager_v1_destroy(state.fractional_manager);
    if (state.viewporter)
        wp_viewporter_destroy(state.viewporter);
    if (state.output_manager)
        zxdg_output_manager_v1_destroy(state.output_manager);
    if (state.layer_shell) {
        if (state.layer_shell_version >= ZWLR_LAYER_SHELL_V1_DESTROY_SINCE_VERSION)
            zwlr_layer_shell_v1_destroy(state.layer_shell);
        else
            wl_proxy_destroy(reinterpret_cast<wl_proxy*>(state.layer_shell));
    }
    if (state.wm_base)
        xdg_wm_base_destroy(state.wm_base);
    if (state.shm)
        wl_shm_destroy(state.shm);
    if (state.compositor)
        wl_compositor_destroy(state.compositor);
    if (state.registry)
        wl_registry_destroy(state.registry);
    wl_display_disconnect(state.display);
}

void WaylandForm::Show()
{
    State& state = *state_;
    if (state.shown)
        return;
    state.registry = wl_display_get_registry(state.display);
    wl_registry_add_listener(state.registry, &registry_listener, &state);
    // The globals; then what the outputs and the seat say of themselves.
    state.Roundtrip();
    for (auto& output : state.outputs)
        state.WatchOutput(*output);
    state.Roundtrip();
    if (state.hung_up)
        throw ProgramEnd{ExitClean};
    if (!state.compositor || !state.shm)
        throw RunTimeError("the Wayland compositor offers no surfaces in shared memory");

    if (state.layer_shell) {
        state.layered = true;
        state.Settle();
        if (state.views.empty()) {
            std::cerr << "sorvane: the Wayland compositor has no output to cover\n";
            throw ProgramEnd{ExitClean};
        }
    } else if (state.wm_base) {
        std::cerr << "sorvane: the Wayland compositor offers no layer shell: one full-screen window covers "
                     "one output, below whatever the compositor keeps above full-screen windows\n";
        state.MakeToplevelView();
    } else {
        throw RunTimeError(
            "the Wayland compositor offers neither layer-shell surfaces nor xdg-shell windows");
    }
    state.Flush();

    // No buffer may be attached before a surface's first configure; the rain takes its size from
    // every surface's, so it waits for all of them.
    const auto all_configured = [&] {
        return std::all_of(state.views.begin(), state.views.end(),
                           [](const std::unique_ptr<View>& view) { return view.get()->buffers != nullptr; });
    };
    do {
        state.Pump(100);
        state.Settle();
        if (state.Ended())
            throw ProgramEnd{ExitClean};
    } while (!all_configured());
    state.shown = true;
    state.Present();
    if (state.layered)
        return;
    // A compositor may grant the full-screen request only once the window is mapped, which takes a
    // buffer (sway does): the rain takes its scale from the window's size, so it waits for the
    // screen's size a little while.
    View& toplevel = *state.views.front();
    const auto give_up = std::chrono::steady_clock::now() + FullScreenWait;
    while (!toplevel.fullscreen && std::chrono::steady_clock::now() < give_up) {
        state.Pump(50);
        state.Settle();
        if (state.Ended())
            throw ProgramEnd{ExitClean};
        state.Present();
    }
}

// Already full screen: see Show.
void WaylandForm::Maximize() {}

void WaylandForm::DoEvents()
{
    State& state = *state_;
    state.Present();
    TakeKeptGlyphs();
    state.Pump(0);
    if (state.Ended())
        throw ProgramEnd{ExitClean};
    state.Settle();
    if (state.Ended())
        throw ProgramEnd{ExitClean};
    state.Present();
}

void WaylandForm::ShowMessage(const std::string& text, const std::string& caption)
{
    State& state = *state_;
    if (!state.shown || state.hung_up || state.views.empty() || wl_display_get_error(state.display))
        return;
    state.message_up = true;
    state.message_text = text;
    state.message_caption = caption;
    state.button_pressed = state.enter_pressed = false;
    try {
        state.DrawMessage();
        while (!state.Ended() && !state.enter_pressed) {
            state.Present();
            state.Pump(100);
            state.Settle();
        }
    } catch (const RunTimeError&) {
        // The connection is gone, and the message with it; it has been written to stderr.
    }
    state.message_up = false;
}

} // namespace sorvane
