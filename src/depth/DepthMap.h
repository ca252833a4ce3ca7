// Depth images: the DepthMap record, the picker that chooses an image file by the clock
// (ImagePicker.cpp), the loader that turns a 24-bit BMP into gray levels (BmpLoader.cpp) and the
// sample images (SampleImages.cpp).
#pragma once

#include "common/Random.h"
#include "platform/platform.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace sorvane {

struct DepthMap {
    std::int32_t Width = 0;
    std::int32_t Height = 0;
    // One gray level per 3 bytes of pixel data, in reverse file order: row r, column c of the
    // rain is at r * Width + c (upright, mirrored left to right for unpadded rows).
    std::vector<std::uint8_t> Pixels;
};

// The hour and second read from a time-of-day text such as "9:05:59" or "21:05:59": the hour is
// the leading digits, the second the two characters after the last ':'. Parts that do not read
// as numbers count as 0.
struct ClockReading {
    int hours = 0;
    int seconds = 0;
};
ClockReading ReadClock(std::string_view time_text);

// The no-images message for an image folder.
std::string NoImagesMessage(const std::string& image_folder);
// What the output says after that message when the folder holds pictures of other kinds.
std::string PicturesButNoBmpNote(const std::string& image_folder, int pictures);

// Re-seeds the generator from the clock and returns the name (without folder) of the depth image
// for this cycle. With no BMP in the folder it shows the no-images message (and notes the pictures
// of other kinds the folder holds) and ends the program (ProgramEnd with ExitNoImages).
std::string PickImageFile(const std::string& image_folder, Services& services, Random& random);
// The picker's two steps: the seed from the clock's hour times second, and the index of the
// candidate (of count) that a second chooses.
void ReseedFromClock(Services& services, Random& random);
int PickIndex(int seconds, int count);
// The candidates that some second of the clock picks (at most 60 of them), from the one after
// current onwards and round: the order in which later cycles are likely to want them.
std::vector<std::string> PickableAfter(const std::vector<std::string>& candidates,
                                       const std::string& current);

// Reads a 24-bit BMP. Throws RunTimeError naming the file and the reason when it cannot be read
// or used.
DepthMap LoadDepthMap(const std::string& path);
DepthMap LoadDepthMapFromMemory(std::span<const std::uint8_t> bytes, std::string_view name);

// The sample depth images, as 24-bit BMP files: name and bytes.
struct SampleImage {
    std::string name;
    std::vector<std::uint8_t> bmp;
};
std::vector<SampleImage> MakeSampleImages();
// Writes the sample images into folder, made first when missing, and returns the paths written.
// Throws std::runtime_error naming what could not be made or written.
std::vector<std::string> WriteSampleImages(const std::string& folder);
// A 24-bit BMP (bottom row first, rows padded to 4 bytes) of the gray levels given top row
// first, left to right.
std::vector<std::uint8_t> EncodeGrayBmp(int width, int height, std::span<const std::uint8_t> gray);

} // namespace sorvane
