// Pictures of any kind on Windows, decoded by WIC: the system's own codecs, kept up to date by the
// system and adding nothing to the download.
// - Takes whatever WIC decodes: PNG, JPEG, BMP of any depth, GIF (its first frame), TIFF, and the
//   codecs the system adds (HEIF, WebP and others where installed).
// - Refuses a picture of more than LargestPicturePixels from its frame's size, before any pixel is
//   decoded.
// - Turns the picture upright by its orientation tag (EXIF in JPEG, the TIFF tag).
// Not done: the JPEG decoder's reduced sizes (IWICBitmapSourceTransform), which Wine lacks; a
// photo is decoded whole.
// Dependencies: windowscodecs.dll, made through CoCreateInstance (ole32).
#pragma once

#include "platform/platform.h"

namespace sorvane {

// Reads request.path (UTF-8); the file is only ever opened for reading. Initialises COM on the
// calling thread for the call where nobody has. Throws RunTimeError with CannotLoadImage's text
// naming the file and the reason. Returns an empty picture once request.abandoned is set.
RgbaPicture DecodePictureFile(const PictureRequest& request);

} // namespace sorvane
