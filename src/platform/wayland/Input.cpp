// The seat, its pointer and keyboard (see Input.h).
#include "platform/wayland/Input.h"

#include "platform/canvas/CanvasForm.h"

#include <linux/input-event-codes.h>
#include <unistd.h>
#include <wayland-client.h>

#include <algorithm>
#include <optional>

namespace sorvane {

namespace {

std::optional<MessageKey> MessageKeyOf(std::uint32_t code)
{
    switch (code) {
    case KEY_ENTER:
        return MessageKey::Return;
    case KEY_KPENTER:
        return MessageKey::KeypadEnter;
    case KEY_SPACE:
        return MessageKey::Space;
    case KEY_ESC:
        return MessageKey::Escape;
    default:
        return std::nullopt;
    }
}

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
                From(data).form_.NoteClick();
        },
        [](void*, wl_pointer*, std::uint32_t, std::uint32_t, wl_fixed_t) {}, // axis
        [](void*, wl_pointer*) {},                                           // frame
        [](void*, wl_pointer*, std::uint32_t) {},                            // axis_source
        [](void*, wl_pointer*, std::uint32_t, std::uint32_t) {},             // axis_stop
        [](void*, wl_pointer*, std::uint32_t, std::int32_t) {},              // axis_discrete
        [](void*, wl_pointer*, std::uint32_t, std::int32_t) {},              // axis_value120
    };

    static constexpr wl_keyboard_listener keyboard = {
        // keymap: not needed, as the keys are known by their codes
        [](void*, wl_keyboard*, std::uint32_t, std::int32_t fd, std::uint32_t) { close(fd); },
        [](void*, wl_keyboard*, std::uint32_t, wl_surface*, wl_array*) {}, // enter
        [](void*, wl_keyboard*, std::uint32_t, wl_surface*) {},            // leave
        [](void* data, wl_keyboard*, std::uint32_t, std::uint32_t, std::uint32_t code, std::uint32_t state) {
            if (state != WL_KEYBOARD_KEY_STATE_PRESSED)
                return;
            if (const std::optional<MessageKey> key = MessageKeyOf(code))
                From(data).form_.NoteKey(*key);
        },
        [](void*, wl_keyboard*, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t) {
        },                                                      // modifiers
        [](void*, wl_keyboard*, std::int32_t, std::int32_t) {}, // repeat_info
    };

    static constexpr wl_seat_listener seat = {
        // capabilities: devices come and go (a virtual keyboard, a mouse plugged in)
        [](void* data, wl_seat*, std::uint32_t capabilities) { From(data).Capabilities(capabilities); },
        [](void*, wl_seat*, const char*) {}, // name
    };
};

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

} // namespace sorvane
