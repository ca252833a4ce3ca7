// The Linux saver's options: the table's rows for Linux read in one pass, their paths made
// absolute, and the host's window chosen with XSCREENSAVER_WINDOW.
#pragma once

#include "app/Options.h"
#include "platform/x11/HostWindow.h"

#include <optional>
#include <string>
#include <vector>

namespace sorvane {

// What the options are read against. Either folder may be empty when it is unknown.
struct Surroundings {
    std::string current_folder;
    std::string home;
    const char* xscreensaver_window = nullptr; // nullptr when unset
};

// The surroundings of this process: its current folder, HOME and XSCREENSAVER_WINDOW.
Surroundings ProcessSurroundings();

struct LinuxOptions {
    PictureOptions pictures; // paths absolute where the surroundings allow
    std::optional<double> scale;
    HostWindowRequest host;
    bool help = false;
    bool version = false;
    std::string error; // the first usage error, the options' before the host window's
};

// The arguments, without the program's name. Paths are made absolute against current_folder, so
// that the messages name the folder and file that were used; a leading "~" stands for home, as
// xscreensaver starts a plain command line without a shell. A folder's trailing slashes are dropped.
LinuxOptions ReadLinuxOptions(const std::vector<std::string>& arguments, const Surroundings& surroundings);

} // namespace sorvane
