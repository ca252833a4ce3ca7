// Checks of the full-screen windows' sight and place (run by win32_checks): nothing drawn while the
// console's display is off, the rain going on when it is dimmed or on again, a preview going on
// regardless; over monitors of the checks' own, each window at its monitor's density, spanned or
// not, and the windows following monitors that go, all of them, and come back; a window over each
// monitor the system lists, with a rain each or one over all.
#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <string>

namespace checks {

void RunPowerChecks(HINSTANCE instance);
// expected: the monitors as "WxH+X+Y" (signs kept for negative places), the primary's marked "*",
// joined by commas, in the order the system lists them.
void RunMonitorChecks(const std::string& expected, bool span);

} // namespace checks
