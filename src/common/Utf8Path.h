// Paths are UTF-8 everywhere in the program. The file system gets them as UTF-8 on every platform:
// a plain std::string would be read in the system's code page on Windows, where a name outside it
// then names no file.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace sorvane {

// Throws std::filesystem::filesystem_error where the system needs the text converted (Windows)
// and it is not UTF-8; elsewhere the bytes are kept as they are.
inline std::filesystem::path PathFromUtf8(std::string_view utf8)
{
    return std::filesystem::path(
        std::u8string_view(reinterpret_cast<const char8_t*>(utf8.data()), utf8.size()));
}

inline std::string Utf8OfPath(const std::filesystem::path& path)
{
    const std::u8string utf8 = path.u8string();
    return std::string(utf8.begin(), utf8.end());
}

} // namespace sorvane
