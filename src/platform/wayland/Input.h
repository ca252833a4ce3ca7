// The seat: its pointer and keyboard as they come and go, turned into what the user did, which the
// canvas window is told: a pointer button pressed (which ends the rain and answers a message), a
// key that answers a message pressed (wl_keyboard reports Linux input event codes, whichever
// layout the keymap holds: Return, keypad Enter, Space and Escape are where they are on every
// keyboard), and no pointer shown over any surface of ours.
// Dependencies: libwayland-client, Linux's input event codes.
#pragma once

#include "platform/wayland/Proxies.h"

#include <cstdint>

struct wl_registry;

namespace sorvane {

class CanvasForm;

class Input {
  public:
    explicit Input(CanvasForm& form) : form_(form) {}
    Input(const Input&) = delete;
    Input& operator=(const Input&) = delete;

    // A wl_seat global: the first one is bound, others are left alone.
    void AddSeat(wl_registry* registry, std::uint32_t name, std::uint32_t version);

  private:
    void Capabilities(std::uint32_t capabilities);

    CanvasForm& form_;
    Owned<wl_seat> seat_;
    Owned<wl_pointer> pointer_;
    Owned<wl_keyboard> keyboard_;

    friend struct InputListeners;
};

} // namespace sorvane
