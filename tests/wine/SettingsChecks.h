// Checks of the settings on a live desktop: the registry round trip, the stereo path's meaning,
// paths outside the system's code page, and Form2 itself (its texts whole at the desktop's dpi,
// its controls, Set To Default, and what OK refuses).
#pragma once

namespace checks {

void RunSettingsChecks(double desktop_dpi);
// Form2's checks alone.
void RunDialogChecks(double desktop_dpi);

} // namespace checks
