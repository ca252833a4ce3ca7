// Whether the console's display is lit, as the system reports it to a window registered for
// GUID_CONSOLE_DISPLAY_STATE (WM_POWERBROADCAST, PBT_POWERSETTINGCHANGE), and whether the rain is
// drawn then. Nothing of the rain can be seen while the display is off, so the saver waits where
// it stands and carries on from there. Plain rules, no system header.
#pragma once

#include <cstdint>
#include <optional>

namespace sorvane {

// MONITOR_DISPLAY_STATE, as the notification's data carries it.
enum class DisplayPower : std::uint32_t {
    Off = 0,
    On = 1,
    Dimmed = 2,
};

enum class Drawing { Draw, Wait };

// Waits while the display is off; a dimmed display still shows the rain, and a state the system
// may add later is drawn on rather than taken for darkness.
Drawing DrawingFor(DisplayPower power);

// The state a setting's notification reports: nothing when it is about another setting
// (console_display_state false) or its data is not the one DWORD the state is.
std::optional<DisplayPower> DisplayPowerOf(bool console_display_state, std::uint32_t data_length,
                                           const unsigned char* data);

} // namespace sorvane
