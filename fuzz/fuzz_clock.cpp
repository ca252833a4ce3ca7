// Fuzz target: the time-of-day readers and the option table take any text without failing, and
// give values in their ranges.
#include "app/Main.h"
#include "app/Options.h"
#include "common/Density.h"
#include "depth/DepthMap.h"
#include "platform/memory/MemoryForm.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string_view text(reinterpret_cast<const char*>(data), size);

    sorvane::ClockReading reading = sorvane::ReadClock(text);
    if (reading.hours < 0 || reading.seconds < 0 || reading.seconds > 99)
        std::abort();

    long milliseconds = sorvane::ParseClockText(text);
    if (milliseconds != -1 && (milliseconds < 0 || milliseconds >= 86400000L || milliseconds % 1000 != 0))
        std::abort();

    // The text's lines as the words of a command line.
    std::vector<std::string> words;
    for (std::size_t start = 0; start <= text.size();) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        words.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
    for (sorvane::Platform platform : {sorvane::Platform::Linux, sorvane::Platform::Windows}) {
        const sorvane::Options options = sorvane::ReadOptions(words, platform);
        if (options.mode != sorvane::SaverMode::Show && options.mode != sorvane::SaverMode::Configure &&
            options.mode != sorvane::SaverMode::Preview)
            std::abort();
        if (options.mode == sorvane::SaverMode::Preview && options.window == 0)
            std::abort();
        if (options.scale &&
            (*options.scale < sorvane::SmallestScale || *options.scale > sorvane::LargestScale))
            std::abort();
        if (platform == sorvane::Platform::Linux && options.mode != sorvane::SaverMode::Show)
            std::abort();
    }
    return 0;
}
