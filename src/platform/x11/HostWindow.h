// Which window the Linux saver draws into: its own full-screen window, or one a host hands it.
// xscreensaver passes the window in XSCREENSAVER_WINDOW (hex "0x..." or decimal), or asks for
// "-window-id ID" or "-root" (that variable, else the root window); the option table reads both.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace sorvane {

struct HostWindowChoice {
    bool root = false;                       // -root without XSCREENSAVER_WINDOW
    std::optional<std::uintptr_t> window_id; // a window to draw into
    std::string error;                       // a window id that does not read as one
};

// A window id in hex ("0x2a00007") or decimal; nullopt when the text is not one.
std::optional<std::uintptr_t> ParseWindowId(const std::string& text);

// "-window-id" (as written; nullopt when not given) wins over XSCREENSAVER_WINDOW (nullptr when
// unset), which wins over "-root".
HostWindowChoice ChooseHostWindow(const std::optional<std::string>& window_id, bool root,
                                  const char* xscreensaver_window);

} // namespace sorvane
