// Pictures of any kind on Windows, decoded by WIC: the system's own codecs, kept up to date by the
// system and adding nothing to the download.
// - Takes whatever WIC decodes: PNG, JPEG, BMP of any depth, GIF (its first frame), TIFF, and the
//   codecs the system adds (HEIF, WebP and others where installed).
// - Reads the file whole and refuses a picture of more than LargestPicturePixels from its header,
//   read by our own reader (common/PictureHeader) before any decoder sees it; then from its frame's
//   size, before any pixel is decoded. The decoder reads the bytes from memory (IWICStream).
// - Turns the picture upright by its orientation tag (EXIF in JPEG, the TIFF tag), as our own
//   reader finds it.
// - HEIF (HEIC) only where Windows has the Store's HEIF and HEVC codecs, and then the primary
//   picture alone: WIC reaches no auxiliary (depth) image. Without them it is refused, by name.
// Not done: the JPEG decoder's reduced sizes (IWICBitmapSourceTransform), which Wine lacks; a
// photo is decoded whole.
// Dependencies: windowscodecs.dll, made through CoCreateInstance (ole32).
#pragma once

#include "platform/platform.h"

#include <cstdint>
#include <span>

namespace sorvane {

// Reads request.path (UTF-8); the file is only ever opened for reading. Initialises COM on the
// calling thread for the call where nobody has. Throws RunTimeError with CannotLoadImage's text
// naming the file and the reason. Returns an empty picture once request.abandoned is set.
RgbaPicture DecodePictureFile(const PictureRequest& request);

// The same from bytes in memory (a depth map that a photo carries); request.path only names them in
// errors.
RgbaPicture DecodePictureBytes(std::span<const std::uint8_t> bytes, const PictureRequest& request);

} // namespace sorvane
