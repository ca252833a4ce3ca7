// A fresh folder of the test's own under the system's temporary folder, removed with all it holds
// when the object goes. Tests run side by side (ctest -j), so a folder name must never be fixed
// or derived from something two runs can share, such as a process id or gtest's random seed.
#pragma once

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <stdlib.h>
#include <string>
#include <vector>

namespace sorvane::testing {

class TempFolder {
  public:
    explicit TempFolder(const std::string& tag = "sorvane-test")
    {
        std::string pattern = (std::filesystem::temp_directory_path() / (tag + "-XXXXXX")).string();
        if (!mkdtemp(pattern.data()))
            throw std::runtime_error("cannot make a temporary folder " + pattern + ": " +
                                     std::strerror(errno));
        path_ = pattern;
    }
    ~TempFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& Path() const { return path_; }
    std::string String() const { return path_.string(); }
    std::string operator/(const std::string& name) const { return (path_ / name).string(); }

    // Writes a file in the folder and returns its path; throws when it cannot.
    std::string Write(const std::string& name, const std::vector<std::uint8_t>& bytes) const
    {
        std::string path = *this / name;
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        out.close();
        if (!out)
            throw std::runtime_error("cannot write " + path);
        return path;
    }

  private:
    std::filesystem::path path_;
};

} // namespace sorvane::testing
