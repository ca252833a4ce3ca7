// Checks of the Win32 back end that need no window (run by win32_checks): the module's folder,
// the directory search, the clock text and the .scr's command line.
#pragma once

namespace checks {

void RunPlainChecks();

} // namespace checks
