// The image folder a user names on the Linux saver's command line: "-images DIR", or "--images DIR"
// as xscreensaver may pass it. Other arguments are left to the window choice.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace sorvane {

struct ImageFolderRequest {
    std::optional<std::string> folder; // the folder to use; nullopt: the one beside the executable
    std::string error;                 // the option given without a folder
};

// The last "-images" wins, as later options override earlier ones. The folder is made absolute
// against current_folder, so that the no-images message names the folder that was searched; a
// leading "~" stands for home, as xscreensaver starts a plain command line without a shell.
// Trailing slashes are dropped. current_folder or home may be empty when they are unknown.
ImageFolderRequest ReadImageFolderRequest(const std::vector<std::string>& arguments,
                                          const std::string& current_folder, const std::string& home);

// The same against the process's current folder and HOME.
ImageFolderRequest ReadImageFolderRequest(const std::vector<std::string>& arguments);

} // namespace sorvane
