// The display's power, as plain rules.
#include "platform/win32/DisplayPower.h"

#include <cstring>

namespace sorvane {

Drawing DrawingFor(DisplayPower power) { return power == DisplayPower::Off ? Drawing::Wait : Drawing::Draw; }

std::optional<DisplayPower> DisplayPowerOf(bool console_display_state, std::uint32_t data_length,
                                           const unsigned char* data)
{
    std::uint32_t state = 0;
    if (!console_display_state || data_length != sizeof state || !data)
        return std::nullopt;
    std::memcpy(&state, data, sizeof state);
    return static_cast<DisplayPower>(state);
}

} // namespace sorvane
