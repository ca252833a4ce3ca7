// Text between the program, which carries every path and message as UTF-8, and the system's wide
// (UTF-16) calls: the registry, the file and directory calls, dialogs and message boxes.
#pragma once

#include <string>
#include <string_view>

namespace sorvane {

// Bytes that are not UTF-8 become U+FFFD, as the system's own conversion makes them.
std::wstring Widen(std::string_view utf8);
std::string Narrow(std::wstring_view wide);

} // namespace sorvane
