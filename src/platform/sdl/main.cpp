// The Linux saver's entry: finds the font, picks the window to draw into and runs the program.
#include "app/Main.h"
#include "common/Ending.h"
#include "platform/posix/CommandLine.h"
#include "platform/posix/FrameLog.h"
#include "platform/sdl/HostWindow.h"
#include "platform/sdl/SdlForm.h"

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
