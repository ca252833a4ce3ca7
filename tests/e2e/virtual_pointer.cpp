// Plugs a virtual mouse into a wlroots compositor's seat and keeps it there until killed. A headless
// compositor has no input devices, so its seat has no pointer and no client gets one; with this
// device present the compositor's own cursor commands (swaymsg seat - cursor press) reach clients.
// SIGUSR1 moves it a little, as a hand on the mouse would: input that an idle manager sees.
// KWin has no wlroots virtual pointer; there its fake input (offered to every client only when KWin
// runs with KWIN_WAYLAND_NO_PERMISSION_CHECKS=1) moves its pointer instead.
// The interfaces that this needs are described here by hand; only create_virtual_pointer, motion and
// frame (wlroots), or authenticate and pointer_motion (KWin) are ever sent.
// Dependencies: libwayland-client.
#include <wayland-client.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <poll.h>

namespace {

extern const wl_interface virtual_pointer_interface;

const wl_interface* no_types[] = {nullptr, nullptr, nullptr, nullptr, nullptr};
const wl_interface* create_types[] = {&wl_seat_interface, &virtual_pointer_interface};

const wl_message manager_requests[] = {
    {"create_virtual_pointer", "?on", create_types},
    {"destroy", "", no_types},
};
const wl_interface manager_interface = {
    "zwlr_virtual_pointer_manager_v1", 1, 2, manager_requests, 0, nullptr};

const wl_message pointer_requests[] = {
    {"motion", "uff", no_types},   {"motion_absolute", "uuuuu", no_types},
    {"button", "uuu", no_types},   {"axis", "uuf", no_types},
    {"frame", "", no_types},       {"axis_source", "u", no_types},
    {"axis_stop", "uu", no_types}, {"axis_discrete", "uufi", no_types},
    {"destroy", "", no_types},
};
const wl_interface virtual_pointer_interface = {"zwlr_virtual_pointer_v1", 1, 9,
                                                pointer_requests,          0, nullptr};
constexpr std::uint32_t MotionRequest = 0;
constexpr std::uint32_t FrameRequest = 4;

// The first requests of KWin's org_kde_kwin_fake_input, in their order; the rest are never sent.
const wl_message fake_input_requests[] = {
    {"authenticate", "ss", no_types},
    {"pointer_motion", "ff", no_types},
};
const wl_interface fake_input_interface = {"org_kde_kwin_fake_input", 1, 2, fake_input_requests, 0, nullptr};
constexpr std::uint32_t AuthenticateRequest = 0;
constexpr std::uint32_t FakeMotionRequest = 1;

struct Globals {
    wl_seat* seat = nullptr;
    wl_proxy* manager = nullptr;
    wl_proxy* fake_input = nullptr;
};

const wl_registry_listener registry_listener = {
    [](void* data, wl_registry* registry, std::uint32_t name, const char* interface, std::uint32_t) {
        auto& globals = *static_cast<Globals*>(data);
        if (std::strcmp(interface, wl_seat_interface.name) == 0 && !globals.seat)
            globals.seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
        else if (std::strcmp(interface, manager_interface.name) == 0 && !globals.manager)
            globals.manager = static_cast<wl_proxy*>(wl_registry_bind(registry, name, &manager_interface, 1));
        else if (std::strcmp(interface, fake_input_interface.name) == 0 && !globals.fake_input)
            globals.fake_input =
                static_cast<wl_proxy*>(wl_registry_bind(registry, name, &fake_input_interface, 1));
    },
    [](void*, wl_registry*, std::uint32_t) {},
};

volatile std::sig_atomic_t move_asked = 0;

} // namespace

int main()
{
    struct sigaction on_move {};
    on_move.sa_handler = [](int) { move_asked = 1; };
    sigemptyset(&on_move.sa_mask);
    sigaction(SIGUSR1, &on_move, nullptr);

    wl_display* display = wl_display_connect(nullptr);
    if (!display) {
        std::fprintf(stderr, "virtual_pointer: no Wayland compositor\n");
        return 1;
    }
    Globals globals;
    wl_registry_add_listener(wl_display_get_registry(display), &registry_listener, &globals);
    wl_display_roundtrip(display);
    wl_proxy* pointer = nullptr;
    if (globals.seat && globals.manager) {
        pointer = wl_proxy_marshal_constructor(globals.manager, 0, &virtual_pointer_interface, globals.seat,
                                               nullptr);
    } else if (globals.fake_input) {
        wl_proxy_marshal(globals.fake_input, AuthenticateRequest, "virtual_pointer", "end-to-end tests");
    } else {
        std::fprintf(stderr, "virtual_pointer: the compositor offers no virtual pointers\n");
        return 1;
    }
    if (wl_display_roundtrip(display) < 0)
        return 1;
    std::printf("ready\n");
    std::fflush(stdout);
    std::uint32_t time = 0;
    int step = 5;
    for (;;) {
        if (move_asked) {
            move_asked = 0;
            time += 10;
            // Back and forth, so that no edge of the layout ever stops it.
            step = -step;
            if (pointer) {
                wl_proxy_marshal(pointer, MotionRequest, time, wl_fixed_from_int(step),
                                 wl_fixed_from_int(step));
                wl_proxy_marshal(pointer, FrameRequest);
            } else {
                wl_proxy_marshal(globals.fake_input, FakeMotionRequest, wl_fixed_from_int(step),
                                 wl_fixed_from_int(step));
            }
            wl_display_flush(display);
            std::printf("moved\n");
            std::fflush(stdout);
        }
        pollfd watched{wl_display_get_fd(display), POLLIN, 0};
        if (poll(&watched, 1, -1) < 0) {
            if (errno == EINTR)
                continue;
            return 1;
        }
        if (wl_display_dispatch(display) < 0)
            return 0;
    }
}
