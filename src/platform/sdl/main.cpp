// The Linux saver's entry: finds the font, picks the window to draw into and runs the program.
#include "app/Main.h"
#include "common/Ending.h"
#include "platform/posix/CommandLine.h"
#include "platform/posix/FrameLog.h"
#include "platform/sdl/HostWindow.h"
#include "platform/sdl/SdlForm.h"
#include "platform/wayland/WaylandForm.h"

#include <X11/Xlib.h>

#include <cstdlib>
#include <iostream>
#include <optional>
#include <unistd.h>

namespace {

// The display DISPLAY names. A busy X server may refuse a connection for a moment (seen on Xvfb,
// as an exit with "no X server answers" from a saver whose display was up), so a refusal is only
// believed once it has lasted for half a second.
Display* OpenXDisplay()
{
    constexpr int Tries = 6;
    constexpr useconds_t Wait = 100'000;
    for (int attempt = 1;; ++attempt) {
        if (Display* display = XOpenDisplay(nullptr))
            return display;
        if (attempt == Tries)
            return nullptr;
        usleep(Wait);
    }
}

// The root window of the default display, for "-root" outside xscreensaver.
std::uintptr_t FindRootWindow()
{
    Display* display = OpenXDisplay();
    if (!display)
        return 0;
    std::uintptr_t root = DefaultRootWindow(display);
    XCloseDisplay(display);
    return root;
}

// Messages belong to the window while it exists; afterwards they go to stderr alone.
class MessagesTo {
  public:
    MessagesTo(sorvane::SdlServices& services, sorvane::SdlForm& form) : services_(services)
    {
        services_.SetForm(&form);
    }
    ~MessagesTo() { services_.SetForm(nullptr); }
    MessagesTo(const MessagesTo&) = delete;
    MessagesTo& operator=(const MessagesTo&) = delete;

  private:
    sorvane::SdlServices& services_;
};

// Where DISPLAY names an X server that answers, the X11 back end draws; otherwise a Wayland
// compositor, if one answers; otherwise there is no display. SDL is not left to find one of its
// own: with no X server it settles for a video driver with no screen and rains unseen.
std::optional<int> RunWithoutX(sorvane::Services& services, const std::string& image_folder)
{
    const char* name = std::getenv("DISPLAY");
    if (name && *name) {
        if (Display* display = OpenXDisplay()) {
            XCloseDisplay(display);
            return std::nullopt;
        }
    }
    auto program = [&image_folder](sorvane::Form1& form, sorvane::Services& wayland_services) {
        return sorvane::RunProgram(form, wayland_services, image_folder);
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
    std::vector<std::string> arguments(argv + 1, argv + argc);
    sorvane::ImageFolderRequest images = sorvane::ReadImageFolderRequest(arguments);
    if (!images.error.empty()) {
        services.ReportRunTimeError(images.error);
        return sorvane::ExitRunTimeError;
    }
    std::string image_folder = images.folder.value_or(sorvane::InitImageFolder(services));

    sorvane::HostWindowRequest request =
        sorvane::ReadHostWindowRequest(arguments, std::getenv("XSCREENSAVER_WINDOW"));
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
            if (std::optional<int> code = RunWithoutX(services, image_folder))
                return *code;
        sorvane::SdlForm form(sorvane::FindRainFontFile(), host_window);
        sorvane::ReleaseFontLookup();
        MessagesTo messages(services, form);
        // The whole-process benchmark measures the real window through a wrapper.
        if (const char* log = std::getenv(sorvane::FrameLog::Variable)) {
            sorvane::FrameLog measured(form, log);
            return sorvane::RunProgram(measured, services, image_folder);
        }
        return sorvane::RunProgram(form, services, image_folder);
    } catch (const std::exception& error) {
        // Failures before the rain starts: no font, no display.
        services.ReportRunTimeError(error.what());
        return sorvane::ExitRunTimeError;
    }
}
