// The Windows saver's three settings, as Form2 edits them and the registry keeps them, with their
// defaults. Plain values: no system header, so that the rules can be tested anywhere.
#pragma once

#include "app/Main.h"
#include "app/Options.h"

#include <functional>
#include <string>
#include <string_view>

namespace sorvane {

// The stereo path that means the SorvaneBMP folder beside the saver.
inline constexpr const char* DefaultStereoPath = "%Default%";

struct SaverSettings {
    // Only depth images (*.bmp, read by the BMP loader); unchecked, pictures of any kind.
    bool use_greyscale_bitmap = true;
    // Every image cycle takes single_picture rather than a file from the folder.
    bool single_bitmap = false;
    // A folder ("%VARIABLES%" allowed), or DefaultStereoPath.
    std::string stereo_path = DefaultStereoPath;
    std::string single_picture;

    bool operator==(const SaverSettings&) const = default;
};

// True for DefaultStereoPath in any letter case, and for a path of nothing but blanks, blanks
// around either aside.
bool IsDefaultStereoPath(std::string_view stereo_path);

// Turns a path as the user wrote it into the one to use: %VARIABLES% expanded, and, for options,
// made absolute.
using PathResolver = std::function<std::string(const std::string&)>;

// The image folder a stereo path names: default_folder for DefaultStereoPath, else the path
// without the blanks around it, through resolve.
std::string FolderOfStereoPath(const std::string& stereo_path, const std::string& default_folder,
                               const PathResolver& resolve);

// What rains: the saved settings, each overridden by the options given on the command line.
// - The folder: -images, else the stereo path (DefaultStereoPath: default_folder).
// - One picture: -image; none when -images is given without it; else the saved picture while
//   Single Bitmap is checked.
// - The kinds: -pictures, else Use Greyscale Bitmap.
// Option paths go through resolve_option, saved ones through resolve_saved.
PictureSettings ChoosePictures(const SaverSettings& saved, const PictureOptions& options,
                               const std::string& default_folder, const PathResolver& resolve_saved,
                               const PathResolver& resolve_option);

// The text without blanks (spaces, tabs, line ends) at either end.
std::string_view TrimBlanks(std::string_view text);

} // namespace sorvane
