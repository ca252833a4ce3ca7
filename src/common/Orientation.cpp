// Pictures turned upright.
#include "common/Orientation.h"

#include <cstring>
#include <utility>

namespace sorvane {

Orientation OrientationOfTag(int tag)
{
    return tag >= 1 && tag <= 8 ? static_cast<Orientation>(tag) : Orientation::TopLeft;
}

void TurnUpright(RgbaPicture& picture, Orientation orientation)
{
    if (orientation == Orientation::TopLeft)
        return;
    const std::size_t width = static_cast<std::size_t>(picture.width);
    const std::size_t height = static_cast<std::size_t>(picture.height);
    const bool swapped = static_cast<int>(orientation) >= static_cast<int>(Orientation::LeftTop);
    const std::size_t out_width = swapped ? height : width;
    const std::size_t out_height = swapped ? width : height;
    std::vector<std::uint8_t> upright(picture.rgba.size());
    for (std::size_t y = 0; y < out_height; ++y) {
        for (std::size_t x = 0; x < out_width; ++x) {
            // Where the pixel shown at (x, y) is stored.
            std::size_t from_x = x, from_y = y;
            switch (orientation) {
            case Orientation::TopLeft:
                break;
            case Orientation::TopRight:
                from_x = width - 1 - x;
                break;
            case Orientation::BottomRight:
                from_x = width - 1 - x;
                from_y = height - 1 - y;
                break;
            case Orientation::BottomLeft:
                from_y = height - 1 - y;
                break;
            case Orientation::LeftTop:
                from_x = y;
                from_y = x;
                break;
            case Orientation::RightTop:
                from_x = y;
                from_y = height - 1 - x;
                break;
            case Orientation::RightBottom:
                from_x = width - 1 - y;
                from_y = height - 1 - x;
                break;
            case Orientation::LeftBottom:
                from_x = width - 1 - y;
                from_y = x;
                break;
            }
            std::memcpy(&upright[(y * out_width + x) * 4], &picture.rgba[(from_y * width + from_x) * 4], 4);
        }
    }
    picture.rgba = std::move(upright);
    picture.width = static_cast<int>(out_width);
    picture.height = static_cast<int>(out_height);
}

} // namespace sorvane
