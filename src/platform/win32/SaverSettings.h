// The Windows saver's settings, as Form2 edits them and the registry keeps them, with their
// defaults. Plain values: no system header, so that the rules can be tested anywhere.
#pragma once

#include "app/Main.h"
#include "app/Options.h"

#include <functional>
#include <optional>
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
    // One rain across all the monitors; clear, a rain on each monitor.
    bool span_monitors = false;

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

// What OK refuses, each said in a box while the dialog stays open.
inline constexpr const char* EmptyStereoPathMessage =
    "The stereo path is empty. Type a folder, or %Default% for the SorvaneBMP folder beside the saver.";
inline constexpr const char* NoSinglePictureMessage =
    "Single Bitmap needs a picture. Choose one with Browse..., or clear Single Bitmap.";
std::string MissingFolderMessage(const std::string& folder);
std::string MissingPictureMessage(const std::string& picture);
std::string NotBitmapMessage(const std::string& picture);

// What the file system says of a path, asked by the rules below so that they need no system.
struct PathFacts {
    std::function<bool(const std::string&)> is_folder;
    std::function<bool(const std::string&)> is_file;
    // The file begins as every BMP does ("BM"); false when it cannot be read.
    std::function<bool(const std::string&)> is_bitmap;
};

enum class SettingsField { StereoPath, SinglePicture };

struct SettingsRefusal {
    SettingsField field; // the box the user is sent back to
    std::string message;
    bool operator==(const SettingsRefusal&) const = default;
};

// Why the settings the dialog holds cannot be saved, or nothing: an empty stereo path, one that
// names no folder (DefaultStereoPath is always taken: the saver says so itself when its folder is
// missing), and, with Single Bitmap checked, no picture, a picture that does not exist, or one
// that is not a BMP while Use Greyscale Bitmap is checked (the depth loader reads BMPs only).
// Paths are looked at as the saver will read them: through resolve.
std::optional<SettingsRefusal> RefusalOf(const SaverSettings& chosen, const std::string& default_folder,
                                         const PathResolver& resolve, const PathFacts& facts);

// Where the picture's picker opens: the folder of the picture set, when there is one, else the
// stereo path's folder.
std::string PictureBrowseFolder(const std::string& single_picture, const std::string& stereo_folder,
                                const PathResolver& resolve, const PathFacts& facts);

} // namespace sorvane
