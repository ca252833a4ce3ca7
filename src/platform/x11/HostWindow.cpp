// The host window's id, as xscreensaver writes it, and which of the ways to name one wins.
#include "platform/x11/HostWindow.h"

#include <cerrno>
#include <cstdlib>

namespace sorvane {

std::optional<std::uintptr_t> ParseWindowId(const std::string& text)
{
    // Both forms start with a digit; strtoull would also take leading white space and signs.
    if (text.empty() || text[0] < '0' || text[0] > '9')
        return std::nullopt;
    errno = 0;
    char* end = nullptr;
    unsigned long long value = std::strtoull(text.c_str(), &end, 0); // base 0: "0x..." or decimal
    // A leading zero alone would read as octal; xscreensaver never writes that, so refuse it.
    bool octal = text.size() > 1 && text[0] == '0' && text[1] != 'x' && text[1] != 'X';
    if (errno != 0 || *end != '\0' || value == 0 || octal || value > UINTPTR_MAX)
        return std::nullopt;
    return static_cast<std::uintptr_t>(value);
}

HostWindowChoice ChooseHostWindow(const std::optional<std::string>& window_id, bool root,
                                  const char* xscreensaver_window)
{
    HostWindowChoice choice;
    std::optional<std::string> window_id_text = window_id;
    if (!window_id_text && xscreensaver_window && *xscreensaver_window)
        window_id_text = xscreensaver_window;

    if (window_id_text) {
        choice.window_id = ParseWindowId(*window_id_text);
        if (!choice.window_id)
            choice.error = "\"" + *window_id_text + "\" is not a window id";
    } else if (root) {
        choice.root = true;
    }
    return choice;
}

} // namespace sorvane
