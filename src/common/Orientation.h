// A decoded picture turned upright by its orientation tag (EXIF and TIFF tag 274), which cameras
// and phones write rather than turn the pixels: the WIC decoder's pictures, and the depth maps that
// photos carry, which are stored as the picture is. Done on the RGBA rather than by WIC's
// IWICBitmapFlipRotator: Wine's rotator turns nothing (its CopyPixels answers E_NOTIMPL for any
// turn or left-right flip), and WIC does not say in which order it applies a turn and a flip
// together, which tags 5 and 7 need. Plain pixels: no system header.
#pragma once

#include "platform/platform.h"

namespace sorvane {

// The tags, named as the TIFF tag names them: where the stored picture's first row and first
// column appear when it is shown upright.
enum class Orientation : int {
    TopLeft = 1,     // as stored
    TopRight = 2,    // mirrored left to right
    BottomRight = 3, // turned half round
    BottomLeft = 4,  // mirrored top to bottom
    LeftTop = 5,     // rows and columns swapped
    RightTop = 6,    // shown turned a quarter clockwise
    RightBottom = 7, // swapped and turned half round
    LeftBottom = 8,  // shown turned a quarter counter-clockwise
};

// The tag's value as an Orientation; TopLeft for anything outside 1 to 8.
Orientation OrientationOfTag(int tag);

// Turns the picture so that it shows upright; tags 5 to 8 swap its width and height.
void TurnUpright(RgbaPicture& picture, Orientation orientation);

} // namespace sorvane
