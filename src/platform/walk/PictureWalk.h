// The pictures of a folder and of its subfolders, in one stable order: the rule that every back
// end's listing follows in pictures mode. How one folder is read is the back end's; the depth, the
// order, what is hidden and what has been seen are decided here once.
#pragma once

#include <compare>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace sorvane {

// How many levels of subfolders count below the folder itself: Pictures/2024/06/12/trip/ holds
// the deepest that are taken.
inline constexpr int PictureFolderDepth = 4;

// Tells a folder apart from every other one on the system (a device and an inode).
struct FolderIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    auto operator<=>(const FolderIdentity&) const = default;
};

// What a back end reads of one folder.
struct FolderContent {
    // Entries that are files, or links to files, with names that IsImageName takes for pictures.
    std::vector<std::string> pictures;
    // Entries that are folders themselves. Links to folders and junctions are not among them: they
    // are never followed, whether they lead out of the folder or back into it.
    std::vector<std::string> folders;
    // Where the system tells (nullopt elsewhere): a folder met a second time, through a mount that
    // loops, is not walked again.
    std::optional<FolderIdentity> identity;
};

// Reads the folder at a path relative to the top folder: "" for the top folder itself, else the
// names of the subfolders down to it joined by the separator. nullopt when it cannot be read.
using FolderReader = std::function<std::optional<FolderContent>(const std::string& relative)>;

// The pictures of the top folder and of its subfolders down to PictureFolderDepth levels, named
// relative to the top folder with the separator between names. Each folder gives its own pictures
// in byte order of their names, then each of its subfolders in the same order, in the same way.
// Hidden names (a leading '.') are left out, of files and folders alike, and so is a subfolder that
// cannot be read. nullopt when the top folder cannot be read.
std::optional<std::vector<std::string>> WalkPictureFolder(const FolderReader& read, char separator);

} // namespace sorvane
