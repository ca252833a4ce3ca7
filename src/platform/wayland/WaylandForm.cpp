// The Wayland window: the full-screen xdg-shell toplevel in place of the desktop window, the canvas
// shown through two wl_shm buffers, events turned into the program's endings, and messages drawn
// on the same surface. Limits: no output scaling, no decorations, never hosted. Dependencies:
// libwayland-client, the xdg-shell code from wayland-scanner, libxkbcommon, the canvas.
#include "platform/wayland/WaylandForm.h"

#include "common/Ending.h"
#include "platform/canvas/Canvas.h"
#include "platform/canvas/MessageText.h"

#include "xdg-shell-client-protocol.h"
#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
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

// Until the compositor says otherwise (a configure of 0 x 0 leaves the size to us).
constexpr int FallbackWidth = 640;
constexpr int FallbackHeight = 480;
// How long a compositor may take to make the window full screen once it is mapped.
constexpr std::chrono::milliseconds FullScreenWait{1000};

// A frame of rain changes about a hundred separate areas. Past this many (a buffer the compositor
// held for a few frames) a buffer or a commit takes their bounding box instead.
constexpr std::size_t MostDamageRects = 512;

constexpr const char* OkPrompt = "[ OK ]";

volatile std::sig_atomic_t signalled = 0;

void OnSignal(int) { signalled = 1; }

void AddDamage(std::vector<DirtyRect>& list, const std::vector<DirtyRect>& added)
{
    list.insert(list.end(), added.begin(), added.end());
    if (list.size() <= MostDamageRects)
        return;
    int left = list[0].x, top = list[0].y, right = left + list[0].width, bottom = top + list[0].height;
    for (const DirtyRect& rect : list) {
        left = std::min(left, rect.x);
        top = std::min(top, rect.y);
        right = std::max(right, rect.x + rect.width);
        bottom = std::max(bottom, rect.y + rect.height);
    }
    list.assign(1, DirtyRect{left, top, right - left, bottom - top});
}

} // namespace

struct WaylandState {
    struct Buffer {
        wl_buffer* buffer = nullptr;
        std::uint32_t* pixels = nullptr;
        std::size_t bytes = 0;
        bool busy = false;
        // What the canvas changed since this buffer was last brought up to date.
        std::vector<DirtyRect> stale;
    };

    wl_display* display = nullptr;
    wl_registry* registry = nullptr;
    wl_compositor* compositor = nullptr;
    std::uint32_t compositor_version = 0;
    wl_shm* shm = nullptr;
    xdg_wm_base* wm_base = nullptr;
    wl_seat* seat = nullptr;
    wl_pointer* pointer = nullptr;
    wl_keyboard* keyboard = nullptr;
    // The keyboard's keymap says which key is Return: a virtual keyboard may put it anywhere.
    xkb_context* xkb = nullptr;
    xkb_keymap* keymap = nullptr;
    xkb_state* key_state = nullptr;
    wl_surface* surface = nullptr;
    xdg_surface* shell_surface = nullptr;
    xdg_toplevel* toplevel = nullptr;

    Buffer buffers[2];
    int buffer_width = 0;
    int buffer_height = 0;
    // What changed since the last commit: the damage of the next one.
    std::vector<DirtyRect> unshown;

    bool configured = false;
    bool configure_waiting = false;
    int configure_width = 0;
    int configure_height = 0;
    bool configure_fullscreen = false;
    bool fullscreen = false;
    bool button_pressed = false;
    bool enter_pressed = false;
    bool close_requested = false;

    // The message on the window, if one is up.
    std::string message_text;
    std::string message_caption;

    struct sigaction saved_term {};
    struct sigaction saved_int {};

    void DestroyBuffers()
    {
        for (Buffer& buffer : buffers) {
            // The compositor keeps its own mapping of the pool; a buffer it still shows may go.
            if (buffer.buffer)
                wl_buffer_destroy(buffer.buffer);
            if (buffer.pixels)
                munmap(buffer.pixels, buffer.bytes);
            buffer = Buffer{};
        }
        buffer_width = buffer_height = 0;
    }

    void MakeBuffers(int width, int height);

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

void WaylandState::MakeBuffers(int width, int height)
{
    DestroyBuffers();
    const int stride = width * 4;
    const std::size_t bytes = static_cast<std::size_t>(stride) * height;
    for (Buffer& buffer : buffers) {
        int fd = memfd_create("sorvane", MFD_CLOEXEC);
        if (fd < 0)
            throw RunTimeError(std::string("cannot make a shared-memory buffer: ") + std::strerror(errno));
        if (ftruncate(fd, static_cast<off_t>(bytes)) != 0) {
            int error = errno;
            close(fd);
            throw RunTimeError(std::string("cannot make a shared-memory buffer: ") + std::strerror(error));
        }
        void* pixels = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        if (pixels == MAP_FAILED) {
            int error = errno;
            close(fd);
            throw RunTimeError(std::string("cannot map a shared-memory buffer: ") + std::strerror(error));
        }
        wl_shm_pool* pool = wl_shm_create_pool(shm, fd, static_cast<std::int32_t>(bytes));
        buffer.buffer = wl_shm_pool_create_buffer(pool, 0, width, height, stride, WL_SHM_FORMAT_XRGB8888);
        wl_shm_pool_destroy(pool);
        close(fd);
        buffer.pixels = static_cast<std::uint32_t*>(pixels);
        buffer.bytes = bytes;
        buffer.stale.assign(1, DirtyRect{0, 0, width, height});
        static const wl_buffer_listener listener = {
            [](void* data, wl_buffer*) { static_cast<Buffer*>(data)->busy = false; },
        };
        wl_buffer_add_listener(buffer.buffer, &listener, &buffer);
    }
    buffer_width = width;
    buffer_height = height;
}

namespace {

using State = WaylandState;

State& StateOf(void* data) { return *static_cast<State*>(data); }

const xdg_wm_base_listener wm_base_listener = {
    [](void*, xdg_wm_base* wm_base, std::uint32_t serial) { xdg_wm_base_pong(wm_base, serial); },
};

const xdg_surface_listener shell_surface_listener = {
    [](void* data, xdg_surface* shell_surface, std::uint32_t serial) {
        xdg_surface_ack_configure(shell_surface, serial);
        StateOf(data).configured = true;
        StateOf(data).configure_waiting = true;
    },
};

const xdg_toplevel_listener toplevel_listener = {
    // configure
    [](void* data, xdg_toplevel*, std::int32_t width, std::int32_t height, wl_array* states) {
        State& state = StateOf(data);
        state.configure_width = width;
        state.configure_height = height;
        state.configure_fullscreen = false;
        const auto* first = static_cast<const std::uint32_t*>(states->data);
        for (const auto* entry = first; entry != first + states->size / sizeof(std::uint32_t); ++entry)
            state.configure_fullscreen =
                state.configure_fullscreen || *entry == XDG_TOPLEVEL_STATE_FULLSCREEN;
    },
    // close
    [](void* data, xdg_toplevel*) { StateOf(data).close_requested = true; },
    [](void*, xdg_toplevel*, std::int32_t, std::int32_t) {}, // configure_bounds
    [](void*, xdg_toplevel*, wl_array*) {},                  // wm_capabilities
};

const wl_pointer_listener pointer_listener = {
    // enter: no pointer over the rain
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
    },                                                      // modifiers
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

const wl_registry_listener registry_listener = {
    // global
    [](void* data, wl_registry* registry, std::uint32_t name, const char* interface, std::uint32_t version) {
        State& state = StateOf(data);
        if (std::strcmp(interface, wl_compositor_interface.name) == 0 && !state.compositor) {
            // Version 4 takes damage in buffer pixels; before it, surface units are the same here.
            state.compositor_version = std::min<std::uint32_t>(version, 4);
            state.compositor = static_cast<wl_compositor*>(
                wl_registry_bind(registry, name, &wl_compositor_interface, state.compositor_version));
        } else if (std::strcmp(interface, wl_shm_interface.name) == 0 && !state.shm) {
            state.shm = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
        } else if (std::strcmp(interface, xdg_wm_base_interface.name) == 0 && !state.wm_base) {
            state.wm_base =
                static_cast<xdg_wm_base*>(wl_registry_bind(registry, name, &xdg_wm_base_interface, 1));
            xdg_wm_base_add_listener(state.wm_base, &wm_base_listener, data);
        } else if (std::strcmp(interface, wl_seat_interface.name) == 0 && !state.seat) {
            state.seat = static_cast<wl_seat*>(
                wl_registry_bind(registry, name, &wl_seat_interface, std::min<std::uint32_t>(version, 5)));
            wl_seat_add_listener(state.seat, &seat_listener, data);
        }
    },
    [](void*, wl_registry*, std::uint32_t) {}, // global_remove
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

// Sends what is queued. A full socket (a compositor slow to read) is no failure: the rest goes with
// the next flush.
void Flush(wl_display* display)
{
    if (wl_display_flush(display) < 0 && errno != EAGAIN)
        throw RunTimeError(ConnectionLost(display));
}

} // namespace

wl_display* ConnectWayland() { return wl_display_connect(nullptr); }

WaylandForm::WaylandForm(const std::string& font_file, wl_display* display)
    : CanvasForm(font_file), state_(std::make_unique<WaylandState>())
{
    state_->display = display;
    struct sigaction caught {};
    caught.sa_handler = OnSignal;
    sigemptyset(&caught.sa_mask);
    sigaction(SIGTERM, &caught, &state_->saved_term);
    sigaction(SIGINT, &caught, &state_->saved_int);
}

WaylandForm::~WaylandForm()
{
    State& state = *state_;
    // The canvas owns its pixels, so nothing of it points into the buffers that go here.
    state.DestroyBuffers();
    if (state.toplevel)
        xdg_toplevel_destroy(state.toplevel);
    if (state.shell_surface)
        xdg_surface_destroy(state.shell_surface);
    if (state.surface)
        wl_surface_destroy(state.surface);
    if (state.pointer)
        wl_pointer_destroy(state.pointer);
    if (state.keyboard)
        wl_keyboard_destroy(state.keyboard);
    state.DropKeymap();
    if (state.xkb)
        xkb_context_unref(state.xkb);
    if (state.seat)
        wl_seat_destroy(state.seat);
    if (state.wm_base)
        xdg_wm_base_destroy(state.wm_base);
    if (state.shm)
        wl_shm_destroy(state.shm);
    if (state.compositor)
        wl_compositor_destroy(state.compositor);
    if (state.registry)
        wl_registry_destroy(state.registry);
    wl_display_disconnect(state.display);
    sigaction(SIGTERM, &state.saved_term, nullptr);
    sigaction(SIGINT, &state.saved_int, nullptr);
}

void WaylandForm::Show()
{
    State& state = *state_;
    if (state.surface)
        return;
    state.registry = wl_display_get_registry(state.display);
    wl_registry_add_listener(state.registry, &registry_listener, &state);
    // The globals, then the seat's first capabilities.
    if (wl_display_roundtrip(state.display) < 0 || wl_display_roundtrip(state.display) < 0)
        throw RunTimeError(ConnectionLost(state.display));
    if (!state.compositor || !state.shm)
        throw RunTimeError("the Wayland compositor offers no surfaces in shared memory");
    if (!state.wm_base)
        throw RunTimeError("the Wayland compositor offers no xdg-shell windows");

    state.surface = wl_compositor_create_surface(state.compositor);
    state.shell_surface = xdg_wm_base_get_xdg_surface(state.wm_base, state.surface);
    xdg_surface_add_listener(state.shell_surface, &shell_surface_listener, &state);
    state.toplevel = xdg_surface_get_toplevel(state.shell_surface);
    xdg_toplevel_add_listener(state.toplevel, &toplevel_listener, &state);
    xdg_toplevel_set_title(state.toplevel, "Form1");
    xdg_toplevel_set_app_id(state.toplevel, "sorvane");
    // Asked before the first commit, so that the first configure already carries the screen's size
    // and nothing is ever drawn at another.
    xdg_toplevel_set_fullscreen(state.toplevel, nullptr);
    wl_surface_commit(state.surface);

    // No buffer may be attached before the first configure.
    while (!state.configured) {
        Pump(100);
        if (signalled || state.close_requested)
            throw ProgramEnd{ExitClean};
    }
    ApplyConfigure();
    Present();
    // A compositor may grant the full-screen request only once the window is mapped, which takes a
    // buffer (sway does): the rain takes its scale from the window's size, so it waits for the
    // screen's size a little while.
    const auto give_up = std::chrono::steady_clock::now() + FullScreenWait;
    while (!state.fullscreen && std::chrono::steady_clock::now() < give_up) {
        Pump(50);
        if (signalled || state.close_requested)
            throw ProgramEnd{ExitClean};
        ApplyConfigure();
        Present();
    }
}

// Already full screen: see Show.
void WaylandForm::Maximize() {}

void WaylandForm::Pump(int timeout_milliseconds)
{
    State& state = *state_;
    while (wl_display_prepare_read(state.display) != 0)
        wl_display_dispatch_pending(state.display);
    Flush(state.display);
    pollfd watched{wl_display_get_fd(state.display), POLLIN, 0};
    // A signal cuts the wait short (EINTR); the caller looks at the flag.
    if (poll(&watched, 1, timeout_milliseconds) > 0)
        wl_display_read_events(state.display);
    else
        wl_display_cancel_read(state.display);
    wl_display_dispatch_pending(state.display);
    if (wl_display_get_error(state.display))
        throw RunTimeError(ConnectionLost(state.display));
}

void WaylandForm::ApplyConfigure()
{
    State& state = *state_;
    if (!state.configure_waiting)
        return;
    state.configure_waiting = false;
    state.fullscreen = state.configure_fullscreen;
    int width = state.configure_width > 0 ? state.configure_width
                                          : (state.buffer_width > 0 ? state.buffer_width : FallbackWidth);
    int height = state.configure_height > 0
                     ? state.configure_height
                     : (state.buffer_height > 0 ? state.buffer_height : FallbackHeight);
    if (width != state.buffer_width || height != state.buffer_height) {
        state.MakeBuffers(width, height);
        // What was drawn stays where it was, as far as it fits; new area gets the background.
        canvas_.Resize(width, height);
        if (!state.message_text.empty())
            DrawMessage();
    }
    // Whatever the compositor shows after a configure comes from the canvas.
    canvas_.MarkAllDirty();
}

void WaylandForm::Present()
{
    State& state = *state_;
    std::vector<DirtyRect> dirty = canvas_.TakeDirty();
    if (!dirty.empty()) {
        for (State::Buffer& buffer : state.buffers)
            AddDamage(buffer.stale, dirty);
        AddDamage(state.unshown, dirty);
    }
    if (state.unshown.empty() || state.buffer_width == 0)
        return;
    // Both still held: what changed waits for the next frame.
    auto free_buffer = std::find_if(std::begin(state.buffers), std::end(state.buffers),
                                    [](const State::Buffer& buffer) { return !buffer.busy; });
    if (free_buffer == std::end(state.buffers))
        return;
    State::Buffer& buffer = *free_buffer;
    const auto* source = reinterpret_cast<const std::uint8_t*>(canvas_.Pixels());
    const int pitch = canvas_.PitchBytes();
    for (const DirtyRect& rect : buffer.stale) {
        for (int y = rect.y; y < rect.y + rect.height; ++y)
            std::memcpy(buffer.pixels + static_cast<std::size_t>(y) * state.buffer_width + rect.x,
                        source + static_cast<std::size_t>(y) * pitch + std::size_t(rect.x) * 4,
                        std::size_t(rect.width) * 4);
    }
    buffer.stale.clear();
    wl_surface_attach(state.surface, buffer.buffer, 0, 0);
    for (const DirtyRect& rect : state.unshown) {
        if (state.compositor_version >= 4)
            wl_surface_damage_buffer(state.surface, rect.x, rect.y, rect.width, rect.height);
        else
            wl_surface_damage(state.surface, rect.x, rect.y, rect.width, rect.height);
    }
    state.unshown.clear();
    wl_surface_commit(state.surface);
    buffer.busy = true;
    Flush(state.display);
}

void WaylandForm::DoEvents()
{
    State& state = *state_;
    Present();
    Pump(0);
    if (signalled || state.button_pressed || state.close_requested)
        throw ProgramEnd{ExitClean};
    ApplyConfigure();
    Present();
}

void WaylandForm::DrawMessage()
{
    State& state = *state_;
    DrawScreenMessage(canvas_, ScreenMessage{state.message_text, state.message_caption, OkPrompt});
}

void WaylandForm::ShowMessage(const std::string& text, const std::string& caption)
{
    State& state = *state_;
    if (!state.configured || wl_display_get_error(state.display))
        return;
    state.message_text = text;
    state.message_caption = caption;
    state.button_pressed = state.enter_pressed = false;
    try {
        DrawMessage();
        while (!signalled && !state.button_pressed && !state.enter_pressed && !state.close_requested) {
            Present();
            Pump(100);
            ApplyConfigure();
        }
    } catch (const RunTimeError&) {
        // The connection is gone, and the message with it; it has been written to stderr.
    }
    state.message_text.clear();
}

int RunOnWayland(wl_display* display, const std::string& font_file, std::optional<double> scale,
                 PosixServices& services, const std::function<int(Form1&)>& program)
{
    WaylandForm form(font_file, display);
    if (scale)
        form.SetScale(*scale);
    MessageSinkScope messages(services, [&form](const std::string& text, const std::string& caption) {
        form.ShowMessage(text, caption);
    });
    return program(form);
}

} // namespace sorvane
