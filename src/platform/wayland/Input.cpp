// The seat, its pointer and keyboard, and the keymap (see Input.h).
#include "platform/wayland/Input.h"

#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

#include <algorithm>
#include <cstring>
#include <sys/mman.h>
#include <unistd.h>

namespace sorvane {

namespace {

// Linux input event codes, as wl_keyboard reports them: what Return and keypad Enter are when the
// keymap cannot be read.
constexpr std::uint32_t KeyEnter = 28;
constexpr std::uint32_t KeyKeypadEnter = 96;
// XKB numbers keys from 8 up.
constexpr std::uint32_t XkbKeyOffset = 8;

} // namespace

struct InputListeners {
    static Input& From(void* data) { return *static_cast<Input*>(data); }

    static constexpr wl_pointer_listener pointer = {
        // enter: no pointer over the rain, whichever surface it enters
        [](void*, wl_pointer* pointer, std::uint32_t serial, wl_surface*, wl_fixed_t, wl_fixed_t) {
            wl_pointer_set_cursor(pointer, serial, nullptr, 0, 0);
        },
        [](void*, wl_pointer*, std::uint32_t, wl_surface*) {},                   // leave
        [](void*, wl_pointer*, std::uint32_t, wl_fixed_t, wl_fixed_t) {},        // motion
        [](void* data, wl_pointer*, std::uint32_t, std::uint32_t, std::uint32_t, // button
           std::uint32_t state) {
            if (state == WL_POINTER_BUTTON_STATE_PRESSED)
                From(data).button_pressed_ = true;
        },
        [](void*, wl_pointer*, std::uint32_t, std::uint32_t, wl_fixed_t) {}, // axis
        [](void*, wl_pointer*) {},                                           // frame
        [](void*, wl_pointer*, std::uint32_t) {},                            // axis_source
        [](void*, wl_pointer*, std::uint32_t, std::uint32_t) {},             // axis_stop
        [](void*, wl_pointer*, std::uint32_t, std::int32_t) {},              // axis_discrete
        [](void*, wl_pointer*, std::uint32_t, std::int32_t) {},              // axis_value120
    };

    static constexpr wl_keyboard_listener keyboard = {
        // keymap
        [](void* data, wl_keyboard*, std::uint32_t format, std::int32_t fd, std::uint32_t size) {
            From(data).ReadKeymap(format, fd, size);
            close(fd);
        },
        [](void*, wl_keyboard*, std::uint32_t, wl_surface*, wl_array*) {}, // enter
        [](void*, wl_keyboard*, std::uint32_t, wl_surface*) {},            // leave
        [](void* data, wl_keyboard*, std::uint32_t, std::uint32_t, std::uint32_t key, std::uint32_t state) {
            if (state == WL_KEYBOARD_KEY_STATE_PRESSED && From(data).IsEnter(key))
                From(data).enter_pressed_ = true;
        },
        // modifiers: a level of the keymap may hold another symbol
        [](void* data, wl_keyboard*, std::uint32_t, std::uint32_t depressed, std::uint32_t latched,
           std::uint32_t locked, std::uint32_t group) {
            if (From(data).key_state_)
                xkb_state_update_mask(From(data).key_state_.get(), depressed, latched, locked, 0, 0, group);
        },
        [](void*, wl_keyboard*, std::int32_t, std::int32_t) {}, // repeat_info
    };

    static constexpr wl_seat_listener seat = {
        // capabilities: devices come and go (a virtual keyboard, a mouse plugged in)
        [](void* data, wl_seat*, std::uint32_t capabilities) { From(data).Capabilities(capabilities); },
        [](void*, wl_seat*, const char*) {}, // name
    };
};

void Input::XkbRelease::operator()(xkb_context* context) const { xkb_context_unref(context); }
void Input::XkbRelease::operator()(xkb_keymap* keymap) const { xkb_keymap_unref(keymap); }
void Input::XkbRelease::operator()(xkb_state* state) const { xkb_state_unref(state); }

Input::Input() = default;
Input::~Input() = default;

void Input::AddSeat(wl_registry* registry, std::uint32_t name, std::uint32_t version)
{
    if (seat_)
        return;
    seat_.reset(static_cast<wl_seat*>(
        wl_registry_bind(registry, name, &wl_seat_interface, std::min<std::uint32_t>(version, 5))));
    wl_seat_add_listener(seat_.get(), &InputListeners::seat, this);
}

void Input::Capabilities(std::uint32_t capabilities)
{
    const bool pointer = capabilities & WL_SEAT_CAPABILITY_POINTER;
    const bool keyboard = capabilities & WL_SEAT_CAPABILITY_KEYBOARD;
    if (pointer && !pointer_) {
        pointer_.reset(wl_seat_get_pointer(seat_.get()));
        wl_pointer_add_listener(pointer_.get(), &InputListeners::pointer, this);
    } else if (!pointer) {
        pointer_.reset();
    }
    if (keyboard && !keyboard_) {
        keyboard_.reset(wl_seat_get_keyboard(seat_.get()));
        wl_keyboard_add_listener(keyboard_.get(), &InputListeners::keyboard, this);
    } else if (!keyboard) {
        keyboard_.reset();
    }
}

void Input::ReadKeymap(std::uint32_t format, int fd, std::uint32_t size)
{
    key_state_.reset();
    keymap_.reset();
    if (format != WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1)
        return;
    if (!xkb_)
        xkb_.reset(xkb_context_new(XKB_CONTEXT_NO_FLAGS));
    void* text = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    if (!xkb_ || text == MAP_FAILED)
        return;
    keymap_.reset(xkb_keymap_new_from_buffer(xkb_.get(), static_cast<const char*>(text),
                                             strnlen(static_cast<const char*>(text), size),
                                             XKB_KEYMAP_FORMAT_TEXT_V1, XKB_KEYMAP_COMPILE_NO_FLAGS));
    munmap(text, size);
    if (keymap_)
        key_state_.reset(xkb_state_new(keymap_.get()));
}

bool Input::IsEnter(std::uint32_t key) const
{
    if (!key_state_)
        return key == KeyEnter || key == KeyKeypadEnter;
    const xkb_keysym_t symbol = xkb_state_key_get_one_sym(key_state_.get(), key + XkbKeyOffset);
    return symbol == XKB_KEY_Return || symbol == XKB_KEY_KP_Enter;
}

} // namespace sorvane
