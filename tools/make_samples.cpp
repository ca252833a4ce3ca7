// Writes the sample depth images into the folder named on the command line. The build runs it to
// lay out SorvaneBMP beside the executable.
#include "depth/DepthMap.h"

#include <filesystem>
#include <fstream>
#include <iostream>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::cerr << "usage: sorvane-samples DIR\n";
        return 1;
    }
    std::filesystem::path dir = argv[1];
    std::error_code error;
    std::filesystem::create_directories(dir, error);
    for (const auto& sample : sorvane::MakeSampleImages()) {
        std::ofstream out(dir / sample.name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(sample.bmp.data()), std::streamsize(sample.bmp.size()));
        if (!out) {
            std::cerr << "sorvane-samples: cannot write " << (dir / sample.name).string() << "\n";
            return 1;
        }
    }
    return 0;
}
