// The Linux saver's options: the table's rows for Linux read in one pass over the user's settings
// file, their paths made absolute, and the host's window chosen with XSCREENSAVER_WINDOW.
#pragma once

#include "app/Options.h"
#include "platform/posix/SettingsFile.h"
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
    SettingsFileText settings = {};            // the user's settings file
};

// The surroundings of this process: its current folder, HOME, XSCREENSAVER_WINDOW and the
// settings file.
Surroundings ProcessSurroundings();

struct LinuxOptions {
    PictureOptions pictures; // paths absolute where the surroundings allow
    std::optional<double> scale;
    bool span = false; // one rain over all the monitors, on our own window
    HostWindowChoice host;
    bool help = false;
    bool version = false;
    std::string error;          // the first usage error: the options', then the host window's
    std::string settings_error; // what is wrong with the settings file, naming it and the line
};

// The arguments, without the program's name, over the settings; the settings over the defaults.
// Paths are made absolute, so that the messages name the folder and file that were used: an
// option's against current_folder, and a setting's against home (the file is the user's, read
// by hosts that start the saver in a folder of their own). A leading "~" stands for home, as
// xscreensaver starts a plain command line without a shell. A folder's trailing slashes are
// dropped.
LinuxOptions ReadLinuxOptions(const std::vector<std::string>& arguments, const Surroundings& surroundings);

} // namespace sorvane
