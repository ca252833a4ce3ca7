// Start-up: the image folder and the hand-over to the rain; the screen-saver switches.
#pragma once

#include "platform/platform.h"

#include <cstdint>
#include <string>
#include <string_view>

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

// The same with a given image folder.
int RunProgram(Form1& form, Services& services, const std::string& image_folder, const RunOptions& options = {});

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

} // namespace sorvane
