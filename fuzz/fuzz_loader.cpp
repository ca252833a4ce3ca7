// Fuzz target: any bytes given to the loader either load into a map whose gray levels cover its
// width times its height, or are refused with a RunTimeError. Anything else (another exception,
// a crash, a sanitizer report) is a failure.
#include "common/Ending.h"
#include "depth/BmpLoader.h"
#include "depth/DepthMap.h"

#include <cstdlib>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    try {
        sorvane::DepthMap map = sorvane::LoadDepthMapFromMemory(std::span(data, size), "fuzz.bmp");
        if (map.Width <= 0 || map.Height <= 0 ||
            map.Pixels.size() < static_cast<std::size_t>(map.Width) * static_cast<std::size_t>(map.Height))
            std::abort();
    } catch (const sorvane::RunTimeError&) {
    }
    return 0;
}
