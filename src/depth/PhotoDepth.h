// A photo's depth image as the saver and sorvane-tool convert make it: the depth map that the photo
// carries (its own metadata, a HEIF depth image, or a NAME-depth file beside it), decoded by the
// platform, turned by the photo's orientation and placed as the picture would be; otherwise the
// picture's gray level, as before. A map that cannot be used gives the gray level, never an error.
#pragma once

#include "depth/DepthContainer.h"
#include "depth/PictureDepth.h"

#include <atomic>
#include <optional>
#include <string>
#include <vector>

namespace sorvane {

struct DepthOptions {
    int size = DepthMapSide;
    PictureFit fit;
    bool gray_level_only = false; // the gray level even where a depth map is carried
};

struct PhotoDepth {
    std::vector<std::uint8_t> gray; // size x size, top row first, as SquareGray gives them
    DepthSource source = DepthSource::GrayLevel;
};

// Throws RunTimeError naming the file when the picture itself cannot be decoded. With abandoned set
// to true part way, it returns an empty gray.
PhotoDepth MakePhotoDepth(Services& services, const std::string& path, const DepthOptions& options,
                          const std::atomic<bool>* abandoned = nullptr);

// The depth file beside a picture, NAME-depth.png (or .jpg, .jpeg, in either letter case) for
// NAME.EXT, when there is one.
std::optional<std::string> DepthFileBeside(const std::string& path);

// Whether name is the depth file of another of the names (cat-depth.png beside cat.jpg): such a
// file is that picture's depth, not a picture of its own.
bool IsDepthFileOfAnother(const std::string& name, const std::vector<std::string>& names);

// Whether a depth map of map_width x map_height goes with a picture of width x height: the same
// shape within 2 %.
bool SameShape(int map_width, int map_height, int width, int height);

} // namespace sorvane
