// What an X display tells of its monitors: where they are (RandR), whether they are lit (DPMS) and
// the desktop's density. A thin layer over Xlib: what the saver decides from the answers is in
// Monitors.h and ScreenPower.h. Dependencies: Xlib, RandR (libXrandr), DPMS (libXext).
#pragma once

#include "common/Density.h"
#include "common/Rect.h"
#include "platform/x11/Monitors.h"
#include "platform/x11/ScreenPower.h"

#include <X11/Xlib.h>

#include <optional>
#include <vector>

namespace sorvane {

// The display that DISPLAY names. A busy X server may refuse a connection for a moment (seen on
// Xvfb, as a saver ending with "no X server answers" while its display was up), so a refusal is
// believed only once it has lasted half a second. nullptr when DISPLAY is unset or nothing answers.
Display* OpenX11Display();

// The screen's whole area.
Rect WholeScreen(Display* display);

// The monitors that are on, as RandR lists them, in its order; nullopt where the server has no
// RandR 1.5, which lists monitors.
std::optional<std::vector<NamedMonitor>> RandrMonitors(Display* display);

// Asks for RandR's news of the screen (its size, its CRTCs and outputs, and so its monitors), and
// returns the base of RandR's event codes; -1 where there is no RandR.
int WatchMonitors(Display* display);
// True for an event of RandR's (event_base from WatchMonitors) after which the monitors may have
// changed; Xlib's idea of the screen's size is brought up to date with it.
bool MonitorsMayHaveChanged(XEvent& event, int event_base);

// Whether the display has the DPMS extension and monitors it can power down: asked once.
DpmsReport ProbeDpms(Display* display);
// What DPMS says of the monitors' power now, for a display ProbeDpms found capable (one round trip);
// the probe's answer as it stands elsewhere.
DpmsReport QueryDpms(Display* display, const DpmsReport& probed);

// The desktop's density, as the display's resource database gives it (Xft.dpi); the standard one
// where it says nothing.
Density DesktopDensity(Display* display);

} // namespace sorvane
