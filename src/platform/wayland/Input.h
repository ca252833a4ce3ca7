// The seat: its pointer and keyboard as they come and go, turned into what the program needs of
// them. A pointer button is pressed (which ends the rain and dismisses a message), Return or keypad
// Enter is pressed (which dismisses a message), and no pointer is shown over any surface of ours.
// The keyboard's keymap says which key is Return: a virtual keyboard may put it anywhere.
// Dependencies: libwayland-client, libxkbcommon.
#pragma once

#include "platform/wayland/Proxies.h"

#include <cstdint>
#include <memory>

struct wl_registry;
struct xkb_context;
struct xkb_keymap;
struct xkb_state;

namespace sorvane {

class Input {
  public:
    Input();
    ~Input();
    Input(const Input&) = delete;
    Input& operator=(const Input&) = delete;

    // A wl_seat global: the first one is bound, others are left alone.
    void AddSeat(wl_registry* registry, std::uint32_t name, std::uint32_t version);

    bool ButtonPressed() const { return button_pressed_; }
    bool EnterPressed() const { return enter_pressed_; }
    // Presses from here on count (a message starts waiting for its own).
    void ForgetPresses() { button_pressed_ = enter_pressed_ = false; }

  private:
    struct XkbRelease {
        void operator()(xkb_context* context) const;
        void operator()(xkb_keymap* keymap) const;
        void operator()(xkb_state* state) const;
    };

    void Capabilities(std::uint32_t capabilities);
    void ReadKeymap(std::uint32_t format, int fd, std::uint32_t size);
    bool IsEnter(std::uint32_t key) const;

    Owned<wl_seat> seat_;
    Owned<wl_pointer> pointer_;
    Owned<wl_keyboard> keyboard_;
    std::unique_ptr<xkb_context, XkbRelease> xkb_;
    std::unique_ptr<xkb_keymap, XkbRelease> keymap_;
    std::unique_ptr<xkb_state, XkbRelease> key_state_;
    bool button_pressed_ = false;
    bool enter_pressed_ = false;

    friend struct InputListeners;
};

} // namespace sorvane
