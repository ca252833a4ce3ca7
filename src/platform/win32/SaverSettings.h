// The Windows saver's three settings, as Form2 edits them and the registry keeps them, with their
// defaults. Plain values: no system header, so that the rules can be tested anywhere.
#pragma once

#include <string>
#include <string_view>

namespace sorvane {

// The stereo path that means the SorvaneBMP folder beside the saver.
inline constexpr const char* DefaultStereoPath = "%Default%";

struct SaverSettings {
    // Only the design's depth images (*.bmp, read by its loader); unchecked, pictures of any kind.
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

// The text without blanks (spaces, tabs, line ends) at either end.
std::string_view TrimBlanks(std::string_view text);

} // namespace sorvane
