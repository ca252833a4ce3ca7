// A photo's depth image: the picture decoded, its depth map looked for, and the one placed.
#include "depth/PhotoDepth.h"

#include "common/Ending.h"
#include "common/Orientation.h"
#include "common/PictureHeader.h"
#include "common/Utf8Path.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <new>

namespace sorvane {

namespace {

bool Abandoned(const std::atomic<bool>* abandoned) { return abandoned && abandoned->load(); }

// The file's bytes, or nothing where it cannot be read whole: the picture itself decoded, so its
// failures have been told already.
std::optional<std::vector<std::uint8_t>> ReadWholeFile(const std::string& path)
{
    try {
        const std::filesystem::path file_path = PathFromUtf8(path);
        std::error_code error;
        if (!std::filesystem::is_regular_file(file_path, error))
            return std::nullopt;
        const std::uintmax_t length = std::filesystem::file_size(file_path, error);
        if (error || length > LargestPictureFileBytes)
            return std::nullopt;
        std::ifstream file(file_path, std::ios::binary);
        std::vector<std::uint8_t> bytes(static_cast<std::size_t>(length));
        if (!file.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size())))
            return std::nullopt;
        return bytes;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

struct FoundDepth {
    RgbaPicture map; // upright, as the picture is
    DepthLevels levels = SameLevels();
    DepthSource source = DepthSource::GrayLevel;
};

// The depth map the photo carries, decoded and upright; nullopt where there is none or it cannot
// be used.
std::optional<FoundDepth> FindDepth(Services& services, const std::string& path, int least_side,
                                    const std::atomic<bool>* abandoned)
{
    if (const auto beside = DepthFileBeside(path)) {
        FoundDepth found;
        found.map = services.DecodePicture({*beside, least_side, abandoned});
        found.source = DepthSource::FileBeside;
        return found;
    }
    const auto bytes = ReadWholeFile(path);
    if (!bytes || Abandoned(abandoned))
        return std::nullopt;
    if (IsHeif(*bytes)) {
        FoundDepth found;
        found.map = services.DecodePicture({path, least_side, abandoned, PictureLayer::Depth});
        found.source = DepthSource::Heif;
        return found;
    }
    auto embedded = FindEmbeddedDepth(*bytes);
    if (!embedded)
        return std::nullopt;
    FoundDepth found;
    found.map =
        services.DecodePictureBytes(embedded->encoded, {path + " (its depth map)", least_side, abandoned});
    // Stored as the picture is stored: turned as the picture is turned, unless the map has a tag of
    // its own, by which the decoder has turned it already.
    if (ReadOrientationTag(embedded->encoded) == 1)
        TurnUpright(found.map, OrientationOfTag(ReadOrientationTag(*bytes)));
    found.levels = embedded->levels;
    found.source = embedded->source;
    return found;
}

bool Whole(const RgbaPicture& picture)
{
    return picture.width >= 1 && picture.height >= 1 &&
           picture.rgba.size() == static_cast<std::size_t>(picture.width) * picture.height * 4;
}

} // namespace

bool SameShape(int map_width, int map_height, int width, int height)
{
    if (map_width < 1 || map_height < 1 || width < 1 || height < 1)
        return false;
    const double ratio =
        (static_cast<double>(map_width) * height) / (static_cast<double>(map_height) * width);
    return std::abs(ratio - 1.0) <= 0.02;
}

std::optional<std::string> DepthFileBeside(const std::string& path)
{
    const std::size_t slash = path.find_last_of("/\\");
    const std::size_t dot = path.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash) || dot == slash + 1)
        return std::nullopt;
    const std::string stem = path.substr(0, dot);
    for (const char* extension : {".png", ".PNG", ".jpg", ".JPG", ".jpeg", ".JPEG"}) {
        const std::string candidate = stem + "-depth" + extension;
        try {
            std::error_code error;
            if (candidate != path && std::filesystem::is_regular_file(PathFromUtf8(candidate), error))
                return candidate;
        } catch (const std::exception&) {
            return std::nullopt;
        }
    }
    return std::nullopt;
}

bool IsDepthFileOfAnother(const std::string& name, const std::vector<std::string>& names)
{
    const std::size_t dot = name.rfind('.');
    if (dot == std::string::npos || dot < 6)
        return false;
    std::string extension = name.substr(dot + 1);
    for (char& ch : extension)
        ch = static_cast<char>(ch >= 'A' && ch <= 'Z' ? ch - 'A' + 'a' : ch);
    if ((extension != "png" && extension != "jpg" && extension != "jpeg") ||
        name.compare(dot - 6, 6, "-depth") != 0)
        return false;
    const std::string stem = name.substr(0, dot - 6);
    for (const std::string& other : names) {
        const std::size_t other_dot = other.rfind('.');
        if (other != name && other_dot != std::string::npos && other.compare(0, other_dot, stem) == 0 &&
            other_dot == stem.size())
            return true;
    }
    return false;
}

PhotoDepth MakePhotoDepth(Services& services, const std::string& path, const DepthOptions& options,
                          const std::atomic<bool>* abandoned)
{
    const RgbaPicture picture = services.DecodePicture({path, options.size, abandoned});
    if (Abandoned(abandoned))
        return {};
    // The decoder is the platform's; what it gives must still be what it says it is.
    if (!Whole(picture))
        throw RunTimeError(CannotLoadImage(path, "the decoder gave " + std::to_string(picture.rgba.size()) +
                                                     " bytes for " + std::to_string(picture.width) + " x " +
                                                     std::to_string(picture.height) + " pixels"));
    const MapPlacement placement = PlaceInMap(picture.width, picture.height, options.size, options.fit);

    if (!options.gray_level_only) {
        std::optional<FoundDepth> found;
        try {
            found = FindDepth(services, path, options.size, abandoned);
        } catch (const std::bad_alloc&) {
            found.reset();
        } catch (const std::exception&) {
            found.reset(); // a map that cannot be decoded: the gray level
        }
        if (Abandoned(abandoned))
            return {};
        if (found && Whole(found->map) &&
            SameShape(found->map.width, found->map.height, picture.width, picture.height)) {
            // The same part of the map's own pixels, into the same rectangle.
            MapPlacement scaled = placement;
            const double across = static_cast<double>(found->map.width) / picture.width;
            const double down = static_cast<double>(found->map.height) / picture.height;
            scaled.left *= across, scaled.across *= across;
            scaled.top *= down, scaled.down *= down;
            return {PlacedGray(found->map, options.size, scaled, &found->levels), found->source};
        }
    }
    return {PlacedGray(picture, options.size, placement), DepthSource::GrayLevel};
}

} // namespace sorvane
