// Fuzz target: the time-of-day readers and the switch parser take any text without failing, and
// give values in their ranges.
#include "app/Main.h"
#include "depth/DepthMap.h"
#include "platform/memory/MemoryForm.h"

#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string_view text(reinterpret_cast<const char*>(data), size);

    sorvane::ClockReading reading = sorvane::ReadClock(text);
    if (reading.hours < 0 || reading.seconds < 0 || reading.seconds > 99)
        std::abort();

    long milliseconds = sorvane::ParseClockText(text);
    if (milliseconds != -1 && (milliseconds < 0 || milliseconds >= 86400000L || milliseconds % 1000 != 0))
        std::abort();

    sorvane::Switches switches = sorvane::ParseSwitches(text);
    if (switches.mode != sorvane::SaverMode::Show && switches.mode != sorvane::SaverMode::Configure &&
        switches.mode != sorvane::SaverMode::Preview)
        std::abort();
    return 0;
}
