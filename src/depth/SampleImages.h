// The sample depth images the build lays out beside the saver, and the 24-bit BMP they are written
// as.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace sorvane {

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
