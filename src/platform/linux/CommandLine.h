// The picture options a user gives the Linux saver: "-images DIR", "-image FILE" and "-pictures",
// each also with "--" as xscreensaver may pass them, read as on every platform and with their
// paths made absolute. Other arguments are left to the window choice.
#pragma once

#include "app/Main.h"

#include <string>
#include <vector>

namespace sorvane {

// The paths are made absolute against current_folder, so that the messages name the folder and
// file that were used; a leading "~" stands for home, as xscreensaver starts a plain command line
// without a shell. A folder's trailing slashes are dropped. current_folder or home may be empty
// when they are unknown.
PictureOptions ReadPictureRequest(const std::vector<std::string>& arguments,
                                  const std::string& current_folder, const std::string& home);

// The same against the process's current folder and HOME.
PictureOptions ReadPictureRequest(const std::vector<std::string>& arguments);

} // namespace sorvane
