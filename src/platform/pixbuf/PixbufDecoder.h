// Pictures of any kind on Linux, decoded by gdk-pixbuf: the desktop's own decoders, which the
// distribution keeps patched. Stands in for WIC where there is no Windows.
// - Takes PNG, JPEG, GIF (its first frame), BMP of any depth, TIFF, and the PNM family, known by
//   their first bytes; no other loader that gdk-pixbuf may have (SVG, XPM, ICO, ...) ever runs.
// - HEIF (HEIC) through libheif: the primary picture, or its auxiliary depth image (near bright)
//   for PictureLayer::Depth, turned as the file's own transformations say.
// - Refuses a picture of more than LargestPicturePixels from its header, read by our own reader
//   (common/PictureHeader) before any loader sees the file, and again when the loader announces
//   its size, before it sets aside memory for a pixel.
// - Turns the picture upright by its orientation tag (EXIF in JPEG, the TIFF tag).
// - Decodes a JPEG reduced by 1/2, 1/4 or 1/8 where its shorter side stays at or above the
//   request's least side: libjpeg then skips most of the work.
// Dependencies: gdk-pixbuf 2.42 with its loaders (libpng, libjpeg-turbo, libtiff); libheif 1.15.
#pragma once

#include "platform/platform.h"

#include <cstdint>
#include <span>

namespace sorvane {

// Reads request.path; the file is only ever opened for reading. Throws RunTimeError with
// CannotLoadImage's text naming the file and the reason.
RgbaPicture DecodePictureFile(const PictureRequest& request);

// The same from bytes in memory; request.path only names them in errors.
RgbaPicture DecodePictureBytes(std::span<const std::uint8_t> bytes, const PictureRequest& request);

// The factor (1, 2, 4 or 8) by which a JPEG of width x height is decoded for a least side.
int JpegReduction(int width, int height, int least_side);

} // namespace sorvane
