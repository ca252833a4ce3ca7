// The settings file's text: "key = value" lines whose keys are the option table's settings keys,
// read into options, changed as a person would change it by hand, and the command line over it.
#pragma once

#include "app/Options.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace sorvane {

struct SettingsEntry {
    std::string key;   // a row's name
    std::string value; // without the blanks around it, and without the double quotes around it
    int line = 0;      // counted from 1
};

struct SettingsRead {
    std::vector<SettingsEntry> entries; // in the order of their lines
    Options options;                    // the entries taken as their options take them
    std::string error;                  // "FILE:LINE: what is wrong", empty when nothing is
};

// The largest text read as a settings file: a few lines are all it holds.
inline constexpr std::size_t LargestSettingsText = 64 * 1024;

// Blank lines and lines whose first character other than a blank is "#" say nothing. Every other
// line is "key = value": a key in any letter case, blanks around either side, the value to the
// end of the line (double quotes around it are dropped). An empty value leaves the key unset. A
// key that is none of the settings, a key given twice, a line without "=" and a value its option
// refuses are errors, told with file_name and the line.
SettingsRead ReadSettingsText(std::string_view text, std::string_view file_name);

// The text with each key's line changed to the new value, or dropped where the value is empty,
// and keys not there yet added at the end; comments and other lines stay as they were. Keys are
// rows' names; the text must read without an error.
std::string ChangeSettingsText(std::string_view text,
                               const std::vector<std::pair<std::string, std::string>>& changes);

// A settings file as sorvane-tool config shows it: every key, set or not, in the table's order.
std::string DescribeSettings(const std::vector<SettingsEntry>& entries);

// What rains, at which scale and over which monitors: the command line's options where it gives
// them, else the settings. A folder named on the command line also sets aside the settings' single picture, as
// the folder would otherwise never be seen. The rest comes from the command line alone.
Options OptionsOverSettings(const Options& settings, const Options& command_line);

} // namespace sorvane
