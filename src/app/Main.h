// Start-up: the image folder and the hand-over to the rain.
#pragma once

#include "platform/platform.h"

#include <string>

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

} // namespace sorvane
