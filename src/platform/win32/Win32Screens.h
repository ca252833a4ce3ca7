// The Windows full-screen saver as a set of screens: a window over each monitor, top-most,
// borderless, no task-bar entry, no cursor, ended by any mouse button on any of them. By default
// each monitor shows a rain of its own, laid out to it at its own density (its dpi / 96); spanned,
// one rain covers them all and each monitor draws its part at its own density. The windows follow
// the monitors (WM_DISPLAYCHANGE, WM_DPICHANGED, and a look twice a second, as Wine sends neither
// when a monitor comes or goes): within a second a monitor's window moves, a new one gets its rain
// and one that goes takes its window with it. With no monitor, or while the console's display is
// off, nothing is drawn and the loop waits in the message queue at no cost. Dependencies: user32,
// gdi32; window handles cross this header as numbers.
#pragma once

#include "common/Density.h"
#include "platform/layout/ScreenLayout.h"
#include "platform/platform.h"
#include "platform/win32/Monitors.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace sorvane {

class Win32Screens : public ScreenSet {
  public:
    // Where the monitors come from: the system's list, or a list of the checks' own.
    using MonitorSource = std::function<std::vector<MonitorInfo>()>;

    // user_scale: the user's -scale, for the densest monitor (PlanRains).
    explicit Win32Screens(Spread spread = Spread::PerMonitor, std::optional<double> user_scale = std::nullopt,
                          MonitorSource monitors = EnumerateMonitors);
    ~Win32Screens() override;
    Win32Screens(const Win32Screens&) = delete;
    Win32Screens& operator=(const Win32Screens&) = delete;

    void Show() override;
    std::vector<Screen> Screens() override;
    void DoEvents() override;

    // What owns message boxes, which the top-most windows would otherwise cover: the primary
    // monitor's window while there is one, else a hidden window of the saver's own (an HWND).
    std::uintptr_t OwnerWindow() const;
    // The hidden window that hears the system's notices (the display's power, the display changes).
    std::uintptr_t NoticeWindow() const;

    // One window as it stands, for the checks: its HWND, its place and the screen it shows.
    struct PaneView {
        std::uintptr_t window = 0;
        RainPane place;
        std::uint64_t screen = 0;
    };
    std::vector<PaneView> Panes() const;

  private:
    class Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace sorvane
