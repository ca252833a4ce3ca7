// Presses keys on a wlroots compositor's seat as a keyboard would: a virtual keyboard with the
// standard US layout (the compositor compiles it from the system's XKB data), so that each key
// comes with the Linux input event code a real keyboard gives it. wtype, by contrast, numbers the
// keys it types by their order on its command line.
// Usage: virtual_keyboard CODE... (Linux input event codes: 28 Return, 96 keypad Enter, 57 Space,
// 1 Escape, 16 q). Each is pressed and released in turn; exits once the compositor has them all.
// The interfaces that this needs are described here by hand; only create_virtual_keyboard, keymap
// and key are ever sent.
// Dependencies: libwayland-client, memfd_create.
#include <wayland-client.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

namespace {

extern const wl_interface virtual_keyboard_interface;

const wl_interface* no_types[] = {nullptr, nullptr, nullptr, nullptr, nullptr};
const wl_interface* create_types[] = {&wl_seat_interface, &virtual_keyboard_interface};

const wl_message manager_requests[] = {{"create_virtual_keyboard", "on", create_types}};
const wl_interface manager_interface = {
    "zwp_virtual_keyboard_manager_v1", 1, 1, manager_requests, 0, nullptr};

const wl_message keyboard_requests[] = {
    {"keymap", "uhu", no_types},
    {"key", "uuu", no_types},
    {"modifiers", "uuuu", no_types},
    {"destroy", "", no_types},
};
const wl_interface virtual_keyboard_interface = {"zwp_virtual_keyboard_v1", 1, 4,
                                                 keyboard_requests,         0, nullptr};
constexpr std::uint32_t KeymapRequest = 0;
constexpr std::uint32_t KeyRequest = 1;

constexpr const char* Keymap = "xkb_keymap {\n"
                               "  xkb_keycodes { include \"evdev+aliases(qwerty)\" };\n"
                               "  xkb_types { include \"complete\" };\n"
                               "  xkb_compatibility { include \"complete\" };\n"
                               "  xkb_symbols { include \"pc+us+inet(evdev)\" };\n"
                               "};\n";

struct Globals {
    wl_seat* seat = nullptr;
    wl_proxy* manager = nullptr;
};

const wl_registry_listener registry_listener = {
    [](void* data, wl_registry* registry, std::uint32_t name, const char* interface, std::uint32_t) {
        auto& globals = *static_cast<Globals*>(data);
        if (std::strcmp(interface, wl_seat_interface.name) == 0 && !globals.seat)
            globals.seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
        else if (std::strcmp(interface, manager_interface.name) == 0 && !globals.manager)
            globals.manager = static_cast<wl_proxy*>(wl_registry_bind(registry, name, &manager_interface, 1));
    },
    [](void*, wl_registry*, std::uint32_t) {},
};

} // namespace

int main(int argc, char** argv)
{
    wl_display* display = wl_display_connect(nullptr);
    if (!display) {
        std::fprintf(stderr, "virtual_keyboard: no Wayland compositor\n");
        return 1;
    }
    Globals globals;
    wl_registry_add_listener(wl_display_get_registry(display), &registry_listener, &globals);
    wl_display_roundtrip(display);
    if (!globals.seat || !globals.manager) {
        std::fprintf(stderr, "virtual_keyboard: the compositor offers no virtual keyboards\n");
        return 1;
    }
    wl_proxy* keyboard =
        wl_proxy_marshal_constructor(globals.manager, 0, &virtual_keyboard_interface, globals.seat, nullptr);
    // The keymap goes as a file of its text with its terminating zero, as wl_keyboard's does.
    const std::size_t size = std::strlen(Keymap) + 1;
    const int fd = memfd_create("keymap", MFD_CLOEXEC);
    if (fd < 0 || write(fd, Keymap, size) != static_cast<ssize_t>(size)) {
        std::fprintf(stderr, "virtual_keyboard: cannot write the keymap\n");
        return 1;
    }
    wl_proxy_marshal(keyboard, KeymapRequest, WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1, fd,
                     static_cast<std::uint32_t>(size));
    close(fd);
    if (wl_display_roundtrip(display) < 0)
        return 1;
    std::uint32_t time = 0;
    for (int i = 1; i < argc; ++i) {
        const auto code = static_cast<std::uint32_t>(std::strtoul(argv[i], nullptr, 10));
        wl_proxy_marshal(keyboard, KeyRequest, time += 10, code, WL_KEYBOARD_KEY_STATE_PRESSED);
        wl_proxy_marshal(keyboard, KeyRequest, time += 10, code, WL_KEYBOARD_KEY_STATE_RELEASED);
        if (wl_display_roundtrip(display) < 0)
            return 1;
    }
    wl_display_disconnect(display);
    return 0;
}
