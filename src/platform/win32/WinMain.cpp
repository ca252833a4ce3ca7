// The Windows screen saver's entry point: reads the switches the system starts it with and runs
// the rain full screen, in a preview host's window, or answers the settings call.
#include "app/Main.h"
#include "common/Ending.h"
#include "platform/win32/Win32Form.h"
#include "platform/win32/Win32Services.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <memory>
#include <string_view>

namespace {

std::uintptr_t WindowOrZero(std::uintptr_t handle)
{
    return handle && IsWindow(reinterpret_cast<HWND>(handle)) ? handle : 0;
}

// The form is the caller's, so that it outlives a failure: the report of an error that ends the
// run is then drawn in the preview, or its box owned by the rain window.
int Run(std::string_view command_line, sorvane::Win32Services& services,
        std::unique_ptr<sorvane::Win32Form>& form)
{
    using sorvane::SaverMode;
    sorvane::Switches switches = sorvane::ParseSwitches(command_line);
    switch (switches.mode) {
    case SaverMode::Configure:
        services.SetOwnerWindow(WindowOrZero(switches.window));
        services.ShowMessage(sorvane::NoSettingsMessage, sorvane::ProgramTitle);
        return sorvane::ExitClean;
    case SaverMode::Preview: {
        std::uintptr_t parent = WindowOrZero(switches.window);
        if (!parent)
            return sorvane::ExitClean; // the host is gone already
        // The settings dialog starts a preview every time it opens: a box there would greet the
        // user each time. Messages are drawn into the preview and stay until the host ends it;
        // with no preview window yet, there is only the error output.
        services.ShowMessagesIn([&form](const std::string& text) {
            if (form)
                form->ShowTextUntilEnd(text);
        });
        form = std::make_unique<sorvane::Win32Form>(parent);
        break;
    }
    case SaverMode::Show:
        form = std::make_unique<sorvane::Win32Form>();
        services.SetOwnerWindow(form->Window());
        break;
    }
    return sorvane::Main(*form, services);
}

} // namespace

// The font sizes in points are meant for the screen's real pixels and dpi: the executable's
// manifest declares it aware of every monitor's dpi.
int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR command_line, int)
{
    sorvane::Win32Services services;
    std::unique_ptr<sorvane::Win32Form> form;
    return sorvane::RunReportingFailures(
        services, [&] { return Run(command_line ? command_line : "", services, form); });
}
