// The Linux saver's entry: finds the font, picks the window to draw into and runs the program.
#include "app/Main.h"
#include "common/Ending.h"
#include "platform/posix/FrameLog.h"
#include "platform/sdl/HostWindow.h"
#include "platform/sdl/SdlForm.h"
#include "platform/wayland/WaylandForm.h"

#include <X11/Xlib.h>

#include <cstdlib>
#include <iostream>

namespace {

// The root window of the default display, for "-root" outside xscreensaver.
std::uintptr_t FindRootWindow()
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return 0;
    std::uintptr_t root = DefaultRootWindow(display);
    XCloseDisplay(display);
    return root;
}

// Where DISPLAY names an X server that answers, the X11 back end draws; otherwise the Wayland one,
// which reports that there is no display at all when no compositor answers either.
bool XDisplayOpens()
{
    const char* name = std::getenv("DISPLAY");
    if (!name || !*name)
        return false;
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    XCloseDisplay(display);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    sorvane::SdlServices services;
    sorvane::HostWindowRequest request = sorvane::ReadHostWindowRequest(
        std::vector<std::string>(argv + 1, argv + argc), std::getenv("XSCREENSAVER_WINDOW"));
    if (!request.error.empty()) {
        services.ReportRunTimeError(request.error);
        return sorvane::ExitRunTimeError;
    }
    std::uintptr_t host_window = request.window_id.value_or(0);
    if (request.root && !(host_window = FindRootWindow())) {
        services.ReportRunTimeError("cannot open the display to find its root window");
        return sorvane::ExitRunTimeError;
    }

    try {
        if (!host_window && !XDisplayOpens())
            return sorvane::RunOnWayland(services, [](sorvane::Form1& form, sorvane::Services& services) {
                return sorvane::Main(form, services);
            });
        sorvane::SdlForm form(sorvane::FindRainFontFile(), host_window);
        // The whole-process benchmark measures the real window through a wrapper.
        if (const char* log = std::getenv(sorvane::FrameLog::Variable)) {
            sorvane::FrameLog measured(form, log);
            return sorvane::Main(measured, services);
        }
        return sorvane::Main(form, services);
    } catch (const std::exception& error) {
        // Failures before the rain starts: no font, no display.
        services.ReportRunTimeError(error.what());
        return sorvane::ExitRunTimeError;
    }
}
