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
#include <optional>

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

// Where DISPLAY names an X server that answers, the X11 back end draws; otherwise a Wayland
// compositor, if one answers; otherwise there is no display. SDL is not left to find one of its
// own: with no X server it settles for a video driver with no screen and rains unseen.
std::optional<int> RunWithoutX(sorvane::Services& services)
{
    const char* name = std::getenv("DISPLAY");
    if (name && *name) {
        if (Display* display = XOpenDisplay(nullptr)) {
            XCloseDisplay(display);
            return std::nullopt;
        }
    }
    auto program = [](sorvane::Form1& form, sorvane::Services& services) {
        return sorvane::Main(form, services);
    };
    if (std::optional<int> code = sorvane::RunOnWayland(program))
        return code;
    services.ReportRunTimeError(std::string("cannot open a display: ") +
                                (name && *name ? "no X server answers at DISPLAY " + std::string(name)
                                               : std::string("DISPLAY is not set")) +
                                " and no Wayland compositor answers");
    return sorvane::ExitRunTimeError;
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
        if (!host_window)
            if (std::optional<int> code = RunWithoutX(services))
                return *code;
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
