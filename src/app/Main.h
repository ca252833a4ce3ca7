// Start-up: the image folder and the hand-over to the rain; the screen-saver switches.
#pragma once

#include "platform/platform.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sorvane {

class RainObserver;

inline constexpr const char* ImageFolderName = "SorvaneBMP";

// The executable's folder followed by a separator and "SorvaneBMP". A root folder already ends in
// a separator; the path then holds two in a row, which every file system takes as one.
std::string InitImageFolder(Services& services);

// Runs the rain in the window until the program ends, and returns the exit code: 0 after a click
// or a close, ExitNoImages after the no-images message, 1 after a run-time error, which is
// reported through the services first.
int Main(Form1& form, Services& services);
// What a run other than the screen saver's own adds: something that watches the rain, and an
// end after a number of frames, for headless runs that have no one to click.
struct RunOptions {
    RainObserver* observer = nullptr;
    long frame_limit = 0; // frames after which the run ends cleanly; 0 runs until the end comes
};

// What rains: the three settings every platform shares.
struct PictureSettings {
    std::string folder;         // the image folder
    std::string single_picture; // when not empty, every image cycle takes this file, picking none
    PictureKinds kinds = PictureKinds::DepthBitmaps;
};

// The same with the given settings, or with a given image folder and the depth images (BMPs).
int RunProgram(Form1& form, Services& services, const PictureSettings& pictures,
               const RunOptions& options = {});
int RunProgram(Form1& form, Services& services, const std::string& image_folder,
               const RunOptions& options = {});
// The same on several screens, a rain on each, all moved by one loop.
int RunProgram(ScreenSet& screens, Services& services, const PictureSettings& pictures,
               const RunOptions& options = {});

// The settings as options: "-images DIR", "-image FILE" (one single picture) and "-pictures"
// (pictures of any kind). Paths are as given; making them absolute is the platform's part.
struct PictureOptions {
    std::optional<std::string> folder;         // nullopt: the platform's default
    std::optional<std::string> single_picture; // nullopt: the clock picks from the folder
    std::optional<PictureKinds> kinds;         // AnyPicture with "-pictures"; nullopt: not given
    std::string error;                         // a usage error: an option without its value
    std::vector<std::string> others;           // every argument that is none of these, in order
};

enum class OptionSpelling {
    Posix,   // "-name" or "--name", as given
    Windows, // also "/name", letters in any case, as Windows users write switches
};

// Later options override earlier ones.
PictureOptions ReadPictureOptions(const std::vector<std::string>& arguments,
                                  OptionSpelling spelling = OptionSpelling::Posix);

// The switches with which a screen-saver host starts the program.
enum class SaverMode {
    Show,      // "/s", no switch, or anything not understood
    Configure, // "/c", "/c:HWND", "/c HWND"
    Preview,   // "/p HWND", "/p:HWND"
};

struct Switches {
    SaverMode mode = SaverMode::Show;
    std::uintptr_t window = 0; // the host window of a preview or configure call, 0 when none
};

// Parses a command line (without the program name) the way the system passes it: letters in
// any case, "/" or "-", the window handle in decimal after a space or a colon.
Switches ParseSwitches(std::string_view command_line);

// The display's density over 96 dpi, as "-scale S" (or "--scale S") gives it where the desktop
// tells none: a 4K monitor at 200 % is 2. It wins over what the display says.
struct ScaleRequest {
    std::optional<double> scale; // nullopt: the display's own
    std::string error;           // a usage error: the option without a usable number after it
};

// A number from SmallestScale to LargestScale written in full ("1.5", "2"); nullopt otherwise.
std::optional<double> ParseScale(std::string_view text);
// The last "-scale" wins, as later options override earlier ones.
ScaleRequest ReadScaleRequest(const std::vector<std::string>& arguments);

} // namespace sorvane
