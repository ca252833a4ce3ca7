// Fuzz target: the time-of-day readers, the option table and the settings file's reader take any
// text without failing and give values in their ranges; a settings text reads back the same once
// shown or changed.
#include "app/Main.h"
#include "app/Options.h"
#include "app/SettingsText.h"
#include "common/ClockText.h"
#include "common/Density.h"
#include "depth/DepthMap.h"
#include "depth/ImagePicker.h"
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
    const sorvane::SettingsRead read = sorvane::ReadSettingsText(text, "fuzz.conf");
    if (read.options.scale &&
        (*read.options.scale < sorvane::SmallestScale || *read.options.scale > sorvane::LargestScale))
        std::abort();
    if (read.error.empty()) {
        if (sorvane::ReadSettingsText(sorvane::DescribeSettings(read.entries), "").options != read.options)
            std::abort();
        // Every key set to what it holds, and one taken out: the rest reads as before.
        std::vector<std::pair<std::string, std::string>> same;
        for (const sorvane::SettingsEntry& entry : read.entries)
            same.emplace_back(entry.key, entry.value);
        const sorvane::SettingsRead again =
            sorvane::ReadSettingsText(sorvane::ChangeSettingsText(text, same), "");
        if (!again.error.empty() || again.options != read.options)
            std::abort();
        sorvane::Options without = read.options;
        without.scale.reset();
        const sorvane::SettingsRead less =
            sorvane::ReadSettingsText(sorvane::ChangeSettingsText(text, {{"scale", ""}}), "");
        if (!less.error.empty() || less.options != without)
            std::abort();
    }
    return 0;
}
