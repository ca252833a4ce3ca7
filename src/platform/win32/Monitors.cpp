// The monitors as the system lists them.
#include "platform/win32/Monitors.h"

#include "common/Density.h"
#include "platform/win32/WideText.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

namespace sorvane {

namespace {

Rect RectOf(const RECT& rect)
{
    return Rect{rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top};
}

BOOL CALLBACK AddMonitor(HMONITOR handle, HDC, LPRECT, LPARAM list)
{
    MONITORINFOEXW info{};
    info.cbSize = sizeof info;
    if (!GetMonitorInfoW(handle, reinterpret_cast<MONITORINFO*>(&info)))
        return TRUE;
    MonitorInfo monitor;
    monitor.bounds = RectOf(info.rcMonitor);
    monitor.work_area = RectOf(info.rcWork);
    monitor.dpi = MonitorDpi(reinterpret_cast<std::uintptr_t>(handle));
    monitor.primary = (info.dwFlags & MONITORINFOF_PRIMARY) != 0;
    monitor.name = Narrow(info.szDevice);
    reinterpret_cast<std::vector<MonitorInfo>*>(list)->push_back(monitor);
    return TRUE;
}

} // namespace

double MonitorDpi(std::uintptr_t monitor)
{
    using GetDpiForMonitorCall = HRESULT(WINAPI*)(HMONITOR, int, UINT*, UINT*);
    constexpr int EffectiveDpi = 0; // MDT_EFFECTIVE_DPI: the one the user's scaling setting gives
    // GetDpiForMonitor came with Windows 8.1 (shcore.dll); the .scr still starts where it is missing.
    // From the system folder only: a shcore.dll beside the .scr must not be loaded in its place.
    static HMODULE shcore = LoadLibraryExA("shcore.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    static auto get_dpi_for_monitor = shcore ? reinterpret_cast<GetDpiForMonitorCall>(reinterpret_cast<void*>(
                                                   GetProcAddress(shcore, "GetDpiForMonitor")))
                                             : nullptr;
    UINT dpi_x = 0;
    UINT dpi_y = 0;
    if (get_dpi_for_monitor &&
        get_dpi_for_monitor(reinterpret_cast<HMONITOR>(monitor), EffectiveDpi, &dpi_x, &dpi_y) == S_OK &&
        dpi_y > 0)
        return dpi_y;
    HDC screen = GetDC(nullptr);
    int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSY) : 0;
    if (screen)
        ReleaseDC(nullptr, screen);
    return dpi > 0 ? dpi : StandardDpi;
}

std::vector<MonitorInfo> EnumerateMonitors()
{
    std::vector<MonitorInfo> monitors;
    EnumDisplayMonitors(nullptr, nullptr, AddMonitor, reinterpret_cast<LPARAM>(&monitors));
    return monitors;
}

} // namespace sorvane
