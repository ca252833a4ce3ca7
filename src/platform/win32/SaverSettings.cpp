// The settings' plain rules.
#include "platform/win32/SaverSettings.h"

#include <algorithm>
#include <cctype>

namespace sorvane {

std::string_view TrimBlanks(std::string_view text)
{
    constexpr std::string_view Blanks = " \t\r\n";
    const std::size_t first = text.find_first_not_of(Blanks);
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(Blanks) - first + 1);
}

bool IsDefaultStereoPath(std::string_view stereo_path)
{
    const std::string_view path = TrimBlanks(stereo_path);
    const std::string_view name = DefaultStereoPath;
    return path.empty() || std::equal(path.begin(), path.end(), name.begin(), name.end(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) ==
                      std::tolower(static_cast<unsigned char>(b));
           });
}

std::string FolderOfStereoPath(const std::string& stereo_path, const std::string& default_folder,
                               const PathResolver& resolve)
{
    return IsDefaultStereoPath(stereo_path) ? default_folder : resolve(std::string(TrimBlanks(stereo_path)));
}

PictureSettings ChoosePictures(const SaverSettings& saved, const PictureOptions& options,
                               const std::string& default_folder, const PathResolver& resolve_saved,
                               const PathResolver& resolve_option)
{
    PictureSettings pictures;
    pictures.folder = options.folder ? resolve_option(*options.folder)
                                     : FolderOfStereoPath(saved.stereo_path, default_folder, resolve_saved);

    if (options.single_picture)
        pictures.single_picture = resolve_option(*options.single_picture);
    else if (!options.folder && saved.single_bitmap && !TrimBlanks(saved.single_picture).empty())
        pictures.single_picture = resolve_saved(std::string(TrimBlanks(saved.single_picture)));

    if (options.kinds)
        pictures.kinds = *options.kinds;
    else
        pictures.kinds = saved.use_greyscale_bitmap ? PictureKinds::DepthBitmaps : PictureKinds::AnyPicture;
    return pictures;
}

std::string MissingFolderMessage(const std::string& folder)
{
    return "The stereo path names no folder: " + folder +
           ". Choose an existing folder with Browse..., or %Default% for the SorvaneBMP folder beside the "
           "saver.";
}

std::string MissingPictureMessage(const std::string& picture)
{
    return "The picture for Single Bitmap does not exist: " + picture +
           ". Choose one with Browse..., or clear Single Bitmap.";
}

std::string NotBitmapMessage(const std::string& picture)
{
    return "With Use Greyscale Bitmap checked, Single Bitmap takes a depth image (a 24-bit BMP), and " +
           picture +
           " is not a BMP. Choose a BMP, or clear Use Greyscale Bitmap to rain from pictures of any kind.";
}

std::optional<SettingsRefusal> RefusalOf(const SaverSettings& chosen, const std::string& default_folder,
                                         const PathResolver& resolve, const PathFacts& facts)
{
    const std::string_view stereo_path = TrimBlanks(chosen.stereo_path);
    if (stereo_path.empty())
        return SettingsRefusal{SettingsField::StereoPath, EmptyStereoPathMessage};
    if (!IsDefaultStereoPath(stereo_path)) {
        const std::string folder = FolderOfStereoPath(chosen.stereo_path, default_folder, resolve);
        if (!facts.is_folder(folder))
            return SettingsRefusal{SettingsField::StereoPath, MissingFolderMessage(folder)};
    }
    if (!chosen.single_bitmap)
        return std::nullopt;
    const std::string_view picture_text = TrimBlanks(chosen.single_picture);
    if (picture_text.empty())
        return SettingsRefusal{SettingsField::SinglePicture, NoSinglePictureMessage};
    const std::string picture = resolve(std::string(picture_text));
    if (!facts.is_file(picture))
        return SettingsRefusal{SettingsField::SinglePicture, MissingPictureMessage(picture)};
    if (chosen.use_greyscale_bitmap && !facts.is_bitmap(picture))
        return SettingsRefusal{SettingsField::SinglePicture, NotBitmapMessage(picture)};
    return std::nullopt;
}

std::string PictureBrowseFolder(const std::string& single_picture, const std::string& stereo_folder,
                                const PathResolver& resolve, const PathFacts& facts)
{
    const std::string_view picture_text = TrimBlanks(single_picture);
    if (!picture_text.empty()) {
        const std::string picture = resolve(std::string(picture_text));
        const std::size_t separator = picture.find_last_of("\\/");
        if (separator != std::string::npos) {
            // A drive's root keeps its separator: "C:" alone is the current folder on that drive.
            std::string folder = picture.substr(0, separator);
            if (folder.empty() || folder.back() == ':')
                folder = picture.substr(0, separator + 1);
            if (facts.is_folder(folder))
                return folder;
        }
    }
    return stereo_folder;
}

} // namespace sorvane
