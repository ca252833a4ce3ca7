// The screen-saver switches, as the system passes them: "/s", "/c", "/c:1234", "/p 1234" and the
// same with "-" or in capitals.
#include "app/Main.h"

#include <cctype>

namespace sorvane {

namespace {

bool IsSpace(char ch) { return ch == ' ' || ch == '\t' || ch == '\r' || ch == '\n'; }

std::string_view TrimLeft(std::string_view text)
{
    while (!text.empty() && IsSpace(text.front()))
        text.remove_prefix(1);
    return text;
}

// A decimal window handle at the start of text; 0 when there is none or it does not fit.
std::uintptr_t ReadHandle(std::string_view text)
{
    text = TrimLeft(text);
    std::uintptr_t value = 0;
    bool any = false;
    for (char ch : text) {
        if (ch < '0' || ch > '9')
            break;
        std::uintptr_t digit = static_cast<std::uintptr_t>(ch - '0');
        if (value > (UINTPTR_MAX - digit) / 10)
            return 0;
        value = value * 10 + digit;
        any = true;
    }
    return any ? value : 0;
}

} // namespace

Switches ParseSwitches(std::string_view command_line)
{
    Switches switches;
    std::string_view text = TrimLeft(command_line);
    if (text.size() < 2 || (text[0] != '/' && text[0] != '-'))
        return switches;

    char letter = static_cast<char>(std::tolower(static_cast<unsigned char>(text[1])));
    std::string_view rest = text.substr(2);
    // The switch is a single letter, followed by the end, a space or a colon.
    if (!rest.empty() && rest.front() != ':' && !IsSpace(rest.front()))
        return switches;
    if (!rest.empty() && rest.front() == ':')
        rest.remove_prefix(1);

    if (letter == 'c') {
        switches.mode = SaverMode::Configure;
        switches.window = ReadHandle(rest);
    } else if (letter == 'p') {
        switches.window = ReadHandle(rest);
        // A preview needs the window to draw into; without one, run as a plain screen saver.
        if (switches.window != 0)
            switches.mode = SaverMode::Preview;
    }
    return switches;
}

} // namespace sorvane
