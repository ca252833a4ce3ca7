// Scratch files for the benchmarks.
#include "BenchFiles.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <vector>

namespace sorvane::bench {

namespace {

std::vector<std::string>& Folders()
{
    static std::vector<std::string> folders;
    static const bool cleanup = [] {
        std::atexit([] {
            for (const std::string& folder : Folders()) {
                std::error_code ignored;
                std::filesystem::remove_all(folder, ignored);
            }
        });
        return true;
    }();
    (void)cleanup;
    return folders;
}

} // namespace

std::string ScratchFolder(const std::string& tag)
{
    std::string pattern = (std::filesystem::temp_directory_path() / ("sorvane-" + tag + "-XXXXXX")).string();
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("cannot make a scratch folder " + pattern);
    Folders().push_back(pattern);
    return pattern;
}

void WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!file)
        throw std::runtime_error("cannot write " + path);
}

std::vector<std::uint8_t> PatternGray(int width, int height)
{
    std::vector<std::uint8_t> gray(static_cast<std::size_t>(width) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            gray[static_cast<std::size_t>(y) * width + x] = static_cast<std::uint8_t>((x * 3 + y * 5) & 255);
    return gray;
}

} // namespace sorvane::bench
