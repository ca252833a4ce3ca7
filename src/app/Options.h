// The options of every platform in one table, read in one pass: the picture settings, the scale,
// the host windows of Linux, the switches a Windows screen-saver host passes, help and version.
#pragma once

#include "platform/platform.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace sorvane {

// A usage error ends the program as a run-time error does: the saver's exit codes are 0, 1 and 2 alone.
inline constexpr int ExitUsageError = 1;

// Where a row of the table is understood. Elsewhere its word is one the saver does not know,
// which, as every switch it does not know, starts the rain.
enum class Platform : unsigned {
    Linux = 1,
    Windows = 2,
};

// The switches with which a screen-saver host starts the program.
enum class SaverMode {
    Show,      // "/s", no switch, or anything not understood
    Configure, // "/c", "/c:HWND", "/c HWND"
    Preview,   // "/p HWND", "/p:HWND"
};

// The three settings every platform shares, as options: "-images DIR", "-image FILE" (one single
// picture) and "-pictures" (pictures of any kind). Paths are as given; making them absolute is the
// platform's part.
struct PictureOptions {
    std::optional<std::string> folder;         // nullopt: the platform's default
    std::optional<std::string> single_picture; // nullopt: the clock picks from the folder
    std::optional<PictureKinds> kinds;         // AnyPicture with "-pictures"; nullopt: not given

    bool operator==(const PictureOptions&) const = default;
};

// What the options ask. A field is left as it is unless its option is given; a later option
// overrides an earlier one.
struct Options {
    PictureOptions pictures;
    // The display's density over 96 dpi where the desktop tells none (or wrongly): a 4K monitor
    // at 200 % is 2. nullopt: the display's own.
    std::optional<double> scale;
    // "-span": one rain over all the monitors, rather than a rain on each. nullopt: not given.
    std::optional<bool> span;
    // Linux: the window a host hands over. "-window-id ID" as written (its reading is the X11
    // back end's, beside XSCREENSAVER_WINDOW); "-root" for that variable's window, else the root.
    std::optional<std::string> window_id;
    bool root = false;
    // Windows: the host's switch, and the window of a preview or configure call (0 when none).
    SaverMode mode = SaverMode::Show;
    std::uintptr_t window = 0;
    bool help = false;    // "-help", "-h" (and "/?" on Windows)
    bool version = false; // "-version"
    std::string error;    // the first usage error, empty when there is none

    bool operator==(const Options&) const = default;
};

// How a row takes a value.
enum class OptionValue {
    Switch, // no value: "-pictures"
    Word,   // the next word, whatever it holds: "-images DIR"
    Handle, // a decimal window handle after a colon ("/c:1234"), or the next word when it starts
            // with a digit ("/p 1234"); the switch goes without one
};

// How a message names an option: as written on the command line ("/Scale"), or as a key of the
// settings file ("scale"), with what stands between it and its value ("-scale 2", "scale = 2").
struct OptionName {
    std::string written;
    std::string_view before_value = " ";
};

struct OptionRow {
    std::string_view name; // in lowercase; also the settings file's key where there is one
    unsigned platforms;    // Platform bits
    OptionValue value;
    std::string_view value_name; // what the usage calls the value: "DIR"
    bool settings_key;           // a key of the settings file too (a switch then takes yes or no)
    std::string_view summary;    // its line in the usage; empty for another name of the row above
    // Takes the value (nullopt when none came) into options; returns a usage error, or "".
    std::string (*take)(Options& options, const OptionName& name, const std::optional<std::string>& value);
};

std::span<const OptionRow> OptionTable();

// The words of a command line, without the program's name. An option is "-name", "--name" or
// "/name", the name in any letter case; every other word is passed over.
Options ReadOptions(const std::vector<std::string>& words, Platform platform);

// A number from SmallestScale to LargestScale written in full ("1.5", "2"); nullopt otherwise.
std::optional<double> ParseScale(std::string_view text);

// "usage: sorvane [...]": the line that follows a usage error.
std::string UsageLine(Platform platform);
// What "-help" prints: the usage line and every option of the platform.
std::string UsageText(Platform platform);
// The program and its version: "sorvane 1.0.0".
std::string VersionText(std::string_view program);

} // namespace sorvane
