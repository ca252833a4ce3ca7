// The Linux saver's entry: reads the options, picks the display, finds the font (beside the
// display's start-up) and runs the program in the window of that display.
#include "app/Main.h"
#include "common/Ending.h"
#include "platform/linux/CommandLine.h"
#include "platform/linux/DisplayChoice.h"
#include "platform/posix/FrameLog.h"
#include "platform/posix/PosixServices.h"
#include "platform/posix/UserCache.h"
#include "platform/wayland/WaylandForm.h"
#include "platform/x11/Displays.h"
#include "platform/x11/HostWatch.h"
#include "platform/x11/HostWindow.h"
#include "platform/x11/X11Form.h"

#include <X11/Xlib.h>
#include <wayland-client.h>

#include <cstdlib>
#include <future>
#include <iostream>
#include <memory>
#include <optional>

namespace {

using sorvane::PosixServices;

struct Options {
    sorvane::PictureSettings pictures;
    std::optional<double> scale;
    sorvane::Spread spread = sorvane::Spread::PerMonitor;
    std::uintptr_t host_window = 0; // 0: a window of our own
    bool root = false;              // -root with no window named: the root window of the display
};

struct PickedDisplay {
    std::optional<sorvane::DisplayKind> kind; // none: no display answers
    Display* x11 = nullptr;                   // the connection, for X11
    wl_display* wayland = nullptr;            // the connection, for Wayland
    std::string why_none;
};

// The first display that answers, in the order DisplaysToTry gives. The connection made here is the
// only one the saver makes to its display.
PickedDisplay PickDisplay(const Options& options)
{
    // A host's window is watched from before the connection (see HostWatch.h).
    sorvane::WatchHostWindow(options.host_window);
    const bool hosted = options.host_window || options.root;
    const char* wayland_name = std::getenv("WAYLAND_DISPLAY");
    for (sorvane::DisplayKind kind :
         sorvane::DisplaysToTry(hosted ? sorvane::Hosting::HostWindow : sorvane::Hosting::OwnWindow,
                                wayland_name ? wayland_name : "")) {
        if (kind == sorvane::DisplayKind::X11) {
            if (Display* x11 = sorvane::OpenX11Display())
                return {kind, x11, nullptr, ""};
        } else if (wl_display* wayland = sorvane::ConnectWayland()) {
            return {kind, nullptr, wayland, ""};
        }
    }
    const char* name = std::getenv("DISPLAY");
    const std::string no_x = name && *name ? "no X server answers at DISPLAY " + std::string(name)
                                           : std::string("DISPLAY is not set");
    if (hosted)
        return {std::nullopt, nullptr, nullptr, "cannot open the display: " + no_x};
    return {std::nullopt, nullptr, nullptr,
            "cannot open a display: " + no_x + " and no Wayland compositor answers"};
}

// The window of the display picked, which takes its connection over.
std::unique_ptr<sorvane::CanvasForm> OpenWindow(const PickedDisplay& display, const std::string& font_file,
                                                const Options& options)
{
    if (display.x11) {
        const std::uintptr_t host =
            options.root && !options.host_window ? DefaultRootWindow(display.x11) : options.host_window;
        return std::make_unique<sorvane::X11Form>(display.x11, font_file, host, options.scale,
                                                  options.spread);
    }
    return std::make_unique<sorvane::WaylandForm>(font_file, display.wayland, options.scale, options.spread);
}

// The program on the window's screens, a rain each, with the services' messages shown there too;
// the whole-process benchmark measures the real screens through a wrapper.
int RunIn(sorvane::CanvasForm& form, PosixServices& services, const Options& options)
{
    form.KeepGlyphs(sorvane::UserCacheFile("glyphs"));
    sorvane::MessageSinkScope messages(
        services,
        [&form](const std::string& text, const std::string& caption) { form.ShowMessage(text, caption); });
    if (const char* log = std::getenv(sorvane::FrameLog::Variable)) {
        sorvane::FrameLog measured(form, log);
        return sorvane::RunProgram(measured, services, options.pictures);
    }
    return sorvane::RunProgram(form, services, options.pictures);
}

// The options to run with; or nullopt once help, the version, a usage error or a settings file in
// error is answered, with the exit code to end with.
std::optional<Options> ReadOptions(const std::vector<std::string>& arguments, PosixServices& services,
                                   int& exit_code)
{
    const sorvane::LinuxOptions read = sorvane::ReadLinuxOptions(arguments, sorvane::ProcessSurroundings());
    exit_code = sorvane::ExitClean;
    if (read.help) {
        std::cout << sorvane::UsageText(sorvane::Platform::Linux);
        return std::nullopt;
    }
    if (read.version) {
        std::cout << sorvane::VersionText("sorvane") << "\n";
        return std::nullopt;
    }
    if (!read.error.empty()) {
        std::cerr << "sorvane: " << read.error << "\n"
                  << sorvane::UsageLine(sorvane::Platform::Linux) << "\n";
        exit_code = sorvane::ExitUsageError;
        return std::nullopt;
    }
    if (!read.settings_error.empty()) {
        std::cerr << "sorvane: " << read.settings_error << "\n";
        exit_code = sorvane::ExitUsageError;
        return std::nullopt;
    }
    Options options;
    options.pictures.folder = read.pictures.folder.value_or(sorvane::InitImageFolder(services));
    options.pictures.single_picture = read.pictures.single_picture.value_or("");
    options.pictures.kinds = read.pictures.kinds.value_or(sorvane::PictureKinds::DepthBitmaps);
    options.scale = read.scale;
    options.spread = read.span ? sorvane::Spread::Span : sorvane::Spread::PerMonitor;
    options.host_window = read.host.window_id.value_or(0);
    options.root = read.host.root;
    return options;
}

} // namespace

int main(int argc, char** argv)
{
    PosixServices services;
    int answered = sorvane::ExitClean;
    const std::optional<Options> options =
        ReadOptions(std::vector<std::string>(argv + 1, argv + argc), services, answered);
    if (!options)
        return answered;

    // fontconfig reads its caches while the display starts; the lookup is done once, and its
    // memory let go as soon as the file is known.
    std::future<std::string> font_file = std::async(std::launch::async, [] {
        std::string file = sorvane::FindRainFontFile();
        sorvane::ReleaseFontLookup();
        return file;
    });
    try {
        PickedDisplay display = PickDisplay(*options);
        // The font, or the connection closed before the failure to find one goes on.
        const auto font_or_close = [&font_file, &display] {
            try {
                return font_file.get();
            } catch (...) {
                if (display.x11)
                    XCloseDisplay(display.x11);
                if (display.wayland)
                    wl_display_disconnect(display.wayland);
                throw;
            }
        };
        if (!display.kind) {
            services.ReportRunTimeError(display.why_none);
            return sorvane::ExitRunTimeError;
        }
        return RunIn(*OpenWindow(display, font_or_close(), *options), services, *options);
    } catch (const std::exception& error) {
        // Failures before the rain starts: no font, no display.
        services.ReportRunTimeError(error.what());
    }
    return sorvane::ExitRunTimeError;
}
