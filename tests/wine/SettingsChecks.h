// Checks of the settings on a live desktop: the registry round trip, the stereo path's meaning,
// paths outside the system's code page, and Form2 itself (its texts whole at the desktop's dpi,
// its controls, Set To Default, and what OK refuses).
#pragma once

namespace checks {

void RunSettingsChecks(double desktop_dpi);

// Form2's checks (dialog_checks.cpp): its texts whole at the dpi, its Alt keys, what OK refuses,
// where its pickers open and lie, Set To Default; All adds a dialog that cannot be made.
enum class DialogChecks { Shown, All };
void RunDialogChecks(double desktop_dpi, DialogChecks which);

} // namespace checks
