// The .scr's command line as the system passes it (one string), split into the words that the
// option table reads: the screen-saver switches, and the options a user may add in a shortcut.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace sorvane {

// Words separated by blanks; a double quote starts or ends a part in which blanks are kept, and is
// itself dropped. Enough for switches and numbers: backslashes mean nothing special.
std::vector<std::string> SplitCommandLine(std::string_view command_line);

// A whole command line as GetCommandLine gives it, without the program's name: up to the next
// double quote when it starts with one, else up to the first blank, and the blanks after it.
std::string_view SkipProgramName(std::string_view command_line);

} // namespace sorvane
