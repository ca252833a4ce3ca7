// The Windows screen saver's entry point: reads the switches the system starts it with and runs
// the rain full screen, in a preview host's window, or answers the settings call.
#include "app/Main.h"
#include "common/Ending.h"
#include "depth/DepthMap.h"
#include "platform/win32/Win32Form.h"
#include "platform/win32/Win32Services.h"

namespace {

HWND WindowOrNull(std::uintptr_t handle)
{
    HWND window = reinterpret_cast<HWND>(handle);
    return window && IsWindow(window) ? window : nullptr;
}

int Run(HINSTANCE instance, const sorvane::Switches& switches, sorvane::Win32Services& services)
{
    using sorvane::SaverMode;
    switch (switches.mode) {
    case SaverMode::Configure:
        MessageBoxA(WindowOrNull(switches.window), sorvane::NoSettingsMessage, sorvane::ProgramTitle, MB_OK);
        return sorvane::ExitClean;
    case SaverMode::Preview: {
        HWND parent = WindowOrNull(switches.window);
        if (!parent)
            return sorvane::ExitClean; // the host is gone already
        sorvane::Win32Form form(instance, parent);
        services.SetOwnerWindow(form.Window());
        return sorvane::Main(form, services);
    }
    case SaverMode::Show:
        break;
    }
    sorvane::Win32Form form(instance);
    services.SetOwnerWindow(form.Window());
    return sorvane::Main(form, services);
}

} // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR command_line, int)
{
    // Real pixels and the real dpi: the font sizes in points are meant for the screen as it is.
    SetProcessDPIAware();
    sorvane::Win32Services services;
    try {
        return Run(instance, sorvane::ParseSwitches(command_line ? command_line : ""), services);
    } catch (const sorvane::RunTimeError& error) {
        services.ReportRunTimeError(error.what());
        return sorvane::ExitRunTimeError;
    }
}
