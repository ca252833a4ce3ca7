// Writes the sample depth images into the folder named on the command line. The build runs it to
// lay out SorvaneBMP beside the executable; it needs nothing but the core, so a cross build can
// make one for the build machine.
#include "depth/DepthMap.h"
#include "depth/SampleImages.h"

#include <exception>
#include <iostream>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::cerr << "usage: sorvane-samples DIR\n";
        return 1;
    }
    try {
        sorvane::WriteSampleImages(argv[1]);
    } catch (const std::exception& error) {
        std::cerr << "sorvane-samples: " << error.what() << "\n";
        return 1;
    }
    return 0;
}
