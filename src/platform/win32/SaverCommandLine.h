// The .scr's command line as the system passes it (one string): the screen-saver switches, and
// the options a user may add in a shortcut: "-scale S", "-images DIR", "-image FILE", "-pictures".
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
    std::string switches; // the command line without the options, for ParseSwitches
    ScaleRequest scale;
    PictureOptions pictures;
    std::string usage_error; // the scale's or the pictures' usage error, empty when neither has one
};

// The options are taken as Windows users write switches: "-scale", "--scale" or "/scale", in any
// case. command_line is without the program's name.
SaverCommandLine ReadSaverCommandLine(std::string_view command_line);

// A whole command line as GetCommandLine gives it, without the program's name: up to the next
// double quote when it starts with one, else up to the first blank, and the blanks after it.
std::string_view SkipProgramName(std::string_view command_line);

} // namespace sorvane
