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

} // namespace sorvane
