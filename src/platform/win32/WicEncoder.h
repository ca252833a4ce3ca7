// Pictures written by WIC's PNG encoder, for sorvane-tool render on Windows.
// Dependencies: windowscodecs.dll through CoCreateInstance (ole32).
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace sorvane {

// Writes width x height pixels, top row first, 4 bytes a pixel (blue, green, red, unused), as an
// RGB PNG at path (UTF-8). Throws std::runtime_error naming the file and the reason.
void WritePngFile(const std::string& path, int width, int height, std::span<const std::uint8_t> bgrx);

} // namespace sorvane
