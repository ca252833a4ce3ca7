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

HostWindowRequest ReadHostWindowRequest(const std::vector<std::string>& arguments,
                                        const char* xscreensaver_window)
{
    HostWindowRequest request;
    bool root = false;
    std::optional<std::string> window_id_text;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        if (arguments[i] == "-root" || arguments[i] == "--root")
            root = true;
        else if ((arguments[i] == "-window-id" || arguments[i] == "--window-id") && i + 1 < arguments.size())
            window_id_text = arguments[++i];
    }
    if (!window_id_text && xscreensaver_window && *xscreensaver_window)
        window_id_text = xscreensaver_window;

    if (window_id_text) {
        request.window_id = ParseWindowId(*window_id_text);
        if (!request.window_id)
            request.error = "\"" + *window_id_text + "\" is not a window id";
    } else if (root) {
        request.root = true;
    }
    return request;
}

} // namespace sorvane
