// Where the user's settings file is, and its reading and writing: the place is the XDG base
// directories' (a sorvane folder in the user's configuration folder); what it holds is
// app/SettingsText's.
#pragma once

#include <optional>
#include <string>

namespace sorvane {

// $XDG_CONFIG_HOME/sorvane/sorvane.conf where that variable holds an absolute path, else
// $HOME/.config/sorvane/sorvane.conf; empty where neither is known.
std::string UserSettingsFile();

struct SettingsFileText {
    std::string path;
    std::optional<std::string> text; // nullopt when there is no such file
    std::string error;               // why a file that is there cannot be read
};

// At most LargestSettingsText and a byte are read: a larger file is refused by its reader.
SettingsFileText ReadSettingsFile(const std::string& path);

// Writes text as the file, making its folder where needed; the file is whole or as it was, as it
// is written beside and renamed. Throws std::runtime_error naming the file and the reason.
void WriteSettingsFile(const std::string& path, const std::string& text);

} // namespace sorvane
