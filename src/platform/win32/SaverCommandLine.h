// The .scr's command line as the system passes it (one string, without the program's name): the
// screen-saver switches, and the "-scale S" a user may add in a shortcut.
#pragma once

#include "app/Main.h"

#include <string>
#include <string_view>
#include <vector>

namespace sorvane {

// Words separated by blanks; a double quote starts or ends a part in which blanks are kept, and is
// itself dropped. Enough for switches and numbers: backslashes mean nothing special.
std::vector<std::string> SplitCommandLine(std::string_view command_line);

struct SaverCommandLine {
    std::string switches; // the command line without the scale option, for ParseSwitches
    ScaleRequest scale;
};

// The scale option is taken as Windows users write switches: "-scale", "--scale" or "/scale", in
// any case.
SaverCommandLine ReadSaverCommandLine(std::string_view command_line);

} // namespace sorvane
