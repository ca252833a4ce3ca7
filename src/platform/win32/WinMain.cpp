// The Windows screen saver's entry point: reads its command line through the option table (the
// switches the system starts it with, and a user's options) and runs the rain full screen or in a
// preview host's window, from the saved settings, or opens the settings dialog.
#include "app/Main.h"
#include "app/Options.h"
#include "common/Ending.h"
#include "platform/win32/SaverCommandLine.h"
#include "platform/win32/SettingsDialog.h"
#include "platform/win32/SettingsStore.h"
#include "platform/win32/WideText.h"
#include "platform/win32/Win32Form.h"
#include "platform/win32/Win32Screens.h"
#include "platform/win32/Win32Services.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

namespace {

std::uintptr_t WindowOrZero(std::uintptr_t handle)
{
    return handle && IsWindow(reinterpret_cast<HWND>(handle)) ? handle : 0;
}

// Form2, modal to the window the system passes (the Screen Saver Settings dialog). Only OK saves.
int Configure(std::uintptr_t owner, sorvane::Win32Services& services)
{
    const sorvane::DialogResult result = sorvane::ShowSettingsDialog(
        owner, sorvane::LoadSettings(), sorvane::InitImageFolder(services),
        [](const sorvane::SaverSettings& settings) { return sorvane::SaveSettings(settings); });
    if (result == sorvane::DialogResult::NotShown)
        services.ShowMessage(sorvane::NoSettingsMessage, sorvane::ProgramTitle);
    return sorvane::ExitClean;
}

// The windows are the caller's, so that they outlive a failure: the report of an error that ends
// the run is then drawn in the preview, or its box owned by a rain window.
struct Windows {
    std::unique_ptr<sorvane::Win32Form> preview;
    std::unique_ptr<sorvane::Win32Screens> screens;
};

int Run(std::string_view command_line, sorvane::Win32Services& services, Windows& windows)
{
    using sorvane::SaverMode;
    const sorvane::Options options =
        sorvane::ReadOptions(sorvane::SplitCommandLine(command_line), sorvane::Platform::Windows);
    // No host passes these: they are for a person at a console, which a screen saver has none of.
    if (options.help || options.version) {
        services.ShowMessage(options.help ? sorvane::UsageText(sorvane::Platform::Windows)
                                          : sorvane::VersionText(sorvane::ProgramTitle),
                             sorvane::ProgramTitle);
        return sorvane::ExitClean;
    }
    // A usage error has no console to go to either: it is the program's message, where its other
    // messages go (a box, or the text in a preview), and ends it with exit code 1.
    const std::string& usage_error = options.error;
    auto report_usage_error = [&] {
        services.ShowMessage(usage_error + "\n\n" + sorvane::UsageLine(sorvane::Platform::Windows),
                             sorvane::ProgramTitle);
        return sorvane::ExitUsageError;
    };
    switch (options.mode) {
    case SaverMode::Configure:
        services.SetOwnerWindow(WindowOrZero(options.window));
        if (!usage_error.empty())
            return report_usage_error();
        return Configure(WindowOrZero(options.window), services);
    case SaverMode::Preview: {
        std::uintptr_t parent = WindowOrZero(options.window);
        if (!parent) // the host is gone already: the error output is all there is
            return usage_error.empty() ? sorvane::ExitClean : report_usage_error();
        // The settings dialog starts a preview every time it opens: a box there would greet the
        // user each time. Messages are drawn into the preview and stay until the host ends it;
        // with no preview window yet, there is only the error output.
        services.ShowMessagesIn([&windows](const std::string& text) {
            if (windows.preview)
                windows.preview->ShowTextUntilEnd(text);
        });
        windows.preview = std::make_unique<sorvane::Win32Form>(parent);
        if (options.scale)
            windows.preview->SetDensity(sorvane::Density(*options.scale));
        if (!usage_error.empty())
            return report_usage_error();
        break;
    }
    case SaverMode::Show:
        // No rain window behind the box: nothing is going to rain.
        if (!usage_error.empty())
            return report_usage_error();
        break;
    }
    // The saved settings, each overridden by an option given.
    const sorvane::SaverSettings saved = sorvane::LoadSettings();
    const sorvane::PictureSettings pictures =
        sorvane::ChoosePictures(saved, options.pictures, sorvane::InitImageFolder(services),
                                sorvane::ExpandVariables, sorvane::ResolveOptionPath);
    if (windows.preview)
        return sorvane::RunProgram(*windows.preview, services, pictures);
    // A rain on each monitor, or, asked for, one across them all.
    const sorvane::Spread spread =
        options.span.value_or(saved.span_monitors) ? sorvane::Spread::Span : sorvane::Spread::PerMonitor;
    windows.screens = std::make_unique<sorvane::Win32Screens>(spread, options.scale);
    services.FollowOwnerWindow([&windows] { return windows.screens ? windows.screens->OwnerWindow() : 0; });
    return sorvane::RunProgram(*windows.screens, services, pictures);
}

} // namespace

// The executable's manifest declares it aware of every monitor's dpi, so that it works in the
// screen's real pixels: the form then draws the rain at the monitor's scale itself, sharp.
// The command line is read wide, from the system, rather than WinMain's copy in the code page:
// a path in any script then comes through.
int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    sorvane::Win32Services services;
    Windows windows;
    const std::string command_line = sorvane::Narrow(GetCommandLineW());
    const int code = sorvane::RunReportingFailures(
        services, [&] { return Run(sorvane::SkipProgramName(command_line), services, windows); });
    // The full screen's windows go with the process, all at once, rather than one by one: Wine with no
    // window manager waits up to 2 s on each window destroyed that covered a monitor.
    if (windows.screens) {
        std::fflush(nullptr);
        ExitProcess(static_cast<UINT>(code));
    }
    return code;
}
