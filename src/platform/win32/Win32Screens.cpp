// The full-screen saver's windows, a rain's screen over one or several of them.
#include "platform/win32/Win32Screens.h"

#include "common/Ending.h"
#include "platform/win32/DisplayPower.h"
#include "platform/win32/GdiPainter.h"
#include "platform/win32/resource.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <algorithm>
#include <string>
#include <utility>

namespace sorvane {

namespace {

constexpr const char* FullScreenClass = "SorvaneRain";
constexpr const char* NoticeClass = "SorvaneNotices";
constexpr const char* FormCaption = "Form1";

// How often the monitors are looked at besides WM_DISPLAYCHANGE, which Wine does not send when a
// monitor comes or goes: asking costs a few calls, twice a second.
constexpr ULONGLONG MonitorLookMilliseconds = 500;

// The system uses the low four bits of a WM_SYSCOMMAND code itself; the command is the rest.
constexpr WPARAM SysCommandMask = 0xFFF0;

// GUID_CONSOLE_DISPLAY_STATE, spelt out: the headers define it only where a GUID library is linked.
constexpr GUID ConsoleDisplayState = {
    0x6fe69556, 0x704a, 0x47a0, {0x8f, 0x24, 0xc2, 0x8d, 0x93, 0x6f, 0xda, 0x47}};

HCURSOR CreateInvisibleCursor(HINSTANCE instance)
{
    // 16 x 16 at one bit per pixel (the system scales it): AND all ones keeps the screen, XOR
    // all zeros changes nothing.
    constexpr int Side = 16;
    BYTE and_mask[Side * Side / 8];
    BYTE xor_mask[Side * Side / 8];
    FillMemory(and_mask, sizeof and_mask, 0xFF);
    ZeroMemory(xor_mask, sizeof xor_mask);
    return CreateCursor(instance, 0, 0, Side, Side, and_mask, xor_mask);
}

bool IsMouseButtonDown(UINT message)
{
    return message == WM_LBUTTONDOWN || message == WM_MBUTTONDOWN || message == WM_RBUTTONDOWN ||
           message == WM_XBUTTONDOWN;
}

Rect WindowRect(HWND window)
{
    RECT place{};
    if (!GetWindowRect(window, &place))
        return Rect{};
    return Rect{place.left, place.top, place.right - place.left, place.bottom - place.top};
}

} // namespace

class Win32Screens::Impl {
  public:
    class RainForm;

    // One monitor's window and what draws on it. Its DC's origin is moved so that the rain's
    // positions, in the monitor's pixels from the rain's top-left, land where the monitor shows them.
    struct Pane {
        HWND window = nullptr;
        HDC dc = nullptr; // the window's own DC (CS_OWNDC), kept for the run
        std::unique_ptr<GdiPainter> painter;
        RainPane place;
        RainForm* form = nullptr;
    };

    // A rain's screen: hands every call of the rain to the windows that show it, each at its own
    // density, and keeps what the rain set last for a window that comes later.
    class RainForm : public Form1 {
      public:
        RainForm(Impl& set, std::uint64_t screen_id, PlannedRain planned)
            : set_(set), id(screen_id), rain(std::move(planned))
        {
        }

        void Show() override {}
        void Maximize() override {}
        void DoEvents() override { set_.DoEvents(); }
        float Width() const override { return static_cast<float>(rain.screen.width) * TwipsPerPixel; }
        float Height() const override { return static_cast<float>(rain.screen.height) * TwipsPerPixel; }
        void SetForeColor(Colour colour) override
        {
            fore_colour = colour;
            for (Pane* pane : panes)
                pane->painter->SetForeColor(colour);
        }
        void SetFontSize(float size) override
        {
            points = size;
            for (Pane* pane : panes)
                pane->painter->SetFontSize(size);
        }
        void SetBackColor(Colour colour) override
        {
            back_colour = colour;
            for (Pane* pane : panes)
                FillPane(*pane);
        }
        bool SetBkMode(int mode) override
        {
            if (mode != Transparent && mode != Opaque)
                return false;
            bk_mode = mode;
            bool taken = true;
            for (Pane* pane : panes)
                taken = pane->painter->SetBkMode(mode) && taken;
            return taken;
        }
        bool TextOutA(int x, int y, std::string_view text) override
        {
            bool drawn = true;
            for (Pane* pane : panes) {
                // Only the windows the text may reach: its cell is never wider or taller than twice
                // the em of its font for each character.
                const RainPane& place = pane->place;
                const long long left = place.density.Physical(x) - static_cast<long long>(place.origin_x);
                const long long top = place.density.Physical(y) - static_cast<long long>(place.origin_y);
                const long long reach = 2LL * std::max(1, place.density.FontPixelHeight(points)) *
                                        static_cast<long long>(std::max<std::size_t>(1, text.size()));
                if (left >= place.window.width || top >= place.window.height || left + reach <= 0 ||
                    top + reach <= 0)
                    continue;
                drawn = pane->painter->PutText(x, y, text) && drawn;
            }
            return drawn;
        }

        // The background over all of the pane: the DC's coordinates start at the rain's corner.
        void FillPane(Pane& pane) const
        {
            pane.painter->SetBackColor(back_colour, pane.place.origin_x + pane.place.window.width,
                                       pane.place.origin_y + pane.place.window.height);
        }
        // A window that has just come to this rain takes what the rain set last.
        void Equip(Pane& pane) const
        {
            pane.painter->SetForeColor(fore_colour);
            pane.painter->SetFontSize(points);
            pane.painter->SetBkMode(bk_mode);
            if (back_colour != 0)
                FillPane(pane);
        }

        Impl& set_;
        std::uint64_t id;
        PlannedRain rain;
        std::vector<Pane*> panes;
        Colour fore_colour = 0;
        Colour back_colour = 0;
        float points = InitialFontPoints;
        int bk_mode = Transparent;
    };

    Impl(Spread spread, std::optional<double> user_scale, MonitorSource monitors)
        : spread_(spread), user_scale_(user_scale), monitors_(std::move(monitors))
    {
    }
    ~Impl();
    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;

    // Separate from the constructor so that a failure half-way is undone by the destructor.
    void Create();
    void Show();
    std::vector<Screen> Screens() const;
    void DoEvents();
    HWND Owner() const { return panes_.empty() ? notices_ : panes_.front()->window; }
    HWND Notices() const { return notices_; }
    std::vector<PaneView> Panes() const;

  private:
    static LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
    LRESULT HandleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
    bool Pump();
    void LookAtMonitors();
    void ApplyPlan(const RainPlan& plan);
    std::unique_ptr<Pane> CreatePane(const RainPane& place, RainForm& form);
    void PlacePane(Pane& pane, const RainPane& place, RainForm& form);
    void DestroyPane(Pane& pane);
    Pane* PaneOf(HWND window) const;
    void NotePower(const POWERBROADCAST_SETTING& setting);
    void PaintBackground(HWND window, HDC dc);

    Spread spread_;
    std::optional<double> user_scale_;
    MonitorSource monitors_;

    HINSTANCE instance_ = GetModuleHandleA(nullptr);
    bool classes_registered_ = false;
    HCURSOR cursor_ = nullptr;
    HWND notices_ = nullptr;
    HPOWERNOTIFY power_notice_ = nullptr;

    RainPlan plan_;
    std::vector<std::unique_ptr<Pane>> panes_; // in the plan's order: the primary monitor's first
    std::vector<std::unique_ptr<RainForm>> forms_;
    std::uint64_t next_id_ = 1;

    bool shown_ = false;
    bool end_requested_ = false;
    bool destroying_ = false;
    HWND retiring_ = nullptr; // a window being destroyed because its monitor went, not the run ending
    ULONGLONG next_look_ = 0;
    bool look_now_ = false;
    bool display_off_ = false;
};

void Win32Screens::Impl::Create()
{
    cursor_ = CreateInvisibleCursor(instance_);
    WNDCLASSEXA window_class{};
    window_class.cbSize = sizeof window_class;
    // CS_OWNDC: the DC taken once keeps its font, colours, mode and origin for the whole run.
    window_class.style = CS_OWNDC;
    window_class.lpfnWndProc = WindowProcedure;
    window_class.hInstance = instance_;
    window_class.hIcon = LoadIconA(instance_, MAKEINTRESOURCEA(IDI_SORVANE));
    window_class.hCursor = cursor_;
    window_class.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    window_class.lpszClassName = FullScreenClass;
    WNDCLASSEXA notice_class{};
    notice_class.cbSize = sizeof notice_class;
    notice_class.lpfnWndProc = WindowProcedure;
    notice_class.hInstance = instance_;
    notice_class.lpszClassName = NoticeClass;
    if (!RegisterClassExA(&window_class))
        throw RunTimeError("cannot register the window class");
    if (!RegisterClassExA(&notice_class)) {
        UnregisterClassA(FullScreenClass, instance_);
        throw RunTimeError("cannot register the window class");
    }
    classes_registered_ = true;

    // Never shown: a top-level window, so that it hears what the system tells every one (a display
    // change), and one that stays while monitors come and go.
    notices_ = CreateWindowExA(WS_EX_TOOLWINDOW, NoticeClass, FormCaption, WS_POPUP, 0, 0, 0, 0, nullptr,
                               nullptr, instance_, this);
    if (!notices_)
        throw RunTimeError("cannot create the window");
    power_notice_ =
        RegisterPowerSettingNotification(notices_, &ConsoleDisplayState, DEVICE_NOTIFY_WINDOW_HANDLE);
    ApplyPlan(PlanRains(monitors_(), spread_, user_scale_));
    next_look_ = GetTickCount64() + MonitorLookMilliseconds;
}

Win32Screens::Impl::~Impl()
{
    destroying_ = true;
    if (power_notice_)
        UnregisterPowerSettingNotification(power_notice_);
    for (auto& pane : panes_)
        if (pane)
            DestroyPane(*pane);
    if (notices_)
        DestroyWindow(notices_);
    if (classes_registered_) {
        UnregisterClassA(FullScreenClass, instance_);
        UnregisterClassA(NoticeClass, instance_);
    }
    if (cursor_)
        DestroyCursor(cursor_);
}

std::unique_ptr<Win32Screens::Impl::Pane> Win32Screens::Impl::CreatePane(const RainPane& place,
                                                                         RainForm& form)
{
    const Rect& area = place.window;
    HWND window = CreateWindowExA(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, FullScreenClass, FormCaption, WS_POPUP,
                                  area.x, area.y, area.width, area.height, nullptr, nullptr, instance_, this);
    if (!window)
        throw RunTimeError("cannot create the window");
    auto pane = std::make_unique<Pane>();
    pane->window = window;
    pane->place = place;
    pane->form = &form;
    pane->dc = GetDC(window);
    SetViewportOrgEx(pane->dc, -place.origin_x, -place.origin_y, nullptr);
    pane->painter = std::make_unique<GdiPainter>(reinterpret_cast<std::uintptr_t>(pane->dc));
    pane->painter->SetDensity(place.density);
    form.Equip(*pane);
    if (shown_) {
        ShowWindow(window, SW_SHOWNOACTIVATE);
        SetWindowPos(window, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }
    return pane;
}

void Win32Screens::Impl::PlacePane(Pane& pane, const RainPane& place, RainForm& form)
{
    if (pane.place == place && pane.form == &form)
        return;
    const bool density_changed = !(pane.place.density == place.density);
    const RainPane before = pane.place;
    pane.place = place;
    pane.form = &form;
    SetViewportOrgEx(pane.dc, -place.origin_x, -place.origin_y, nullptr);
    if (density_changed)
        pane.painter->SetDensity(place.density);
    form.Equip(pane);
    if (!(before.window == place.window))
        SetWindowPos(pane.window, HWND_TOPMOST, place.window.x, place.window.y, place.window.width,
                     place.window.height, SWP_NOACTIVATE);
    // What it showed belongs elsewhere now: its background until the rain comes by.
    InvalidateRect(pane.window, nullptr, TRUE);
}

void Win32Screens::Impl::DestroyPane(Pane& pane)
{
    // The painter first: it deselects its fonts before deleting them.
    pane.painter.reset();
    if (pane.window && IsWindow(pane.window)) {
        ReleaseDC(pane.window, pane.dc);
        // Shrunk to nothing first: Wine with no window manager holds a full-screen window on the
        // screen for 2 s while hiding or destroying it, waiting for a manager; a resize it makes at
        // once.
        SetWindowPos(pane.window, nullptr, 0, 0, 0, 0, SWP_NOACTIVATE | SWP_NOZORDER | SWP_NOOWNERZORDER);
        retiring_ = pane.window;
        DestroyWindow(pane.window);
        retiring_ = nullptr;
    }
    pane.window = nullptr;
}

void Win32Screens::Impl::ApplyPlan(const RainPlan& plan)
{
    // The rains follow their names: a monitor that stays keeps its rain (and a spanned set its one
    // rain) whatever else changes; a rain whose name is gone goes, and a new name is a new screen.
    std::vector<std::unique_ptr<RainForm>> forms;
    for (const PlannedRain& rain : plan.rains) {
        auto known = std::find_if(forms_.begin(), forms_.end(),
                                  [&](const auto& form) { return form && form->rain.name == rain.name; });
        if (known != forms_.end()) {
            (*known)->rain = rain;
            forms.push_back(std::move(*known));
        } else {
            forms.push_back(std::make_unique<RainForm>(*this, next_id_++, rain));
        }
        forms.back()->panes.clear();
    }

    std::vector<std::unique_ptr<Pane>> panes;
    try {
        for (const RainPane& place : plan.panes) {
            RainForm& form = *forms[static_cast<std::size_t>(place.rain)];
            auto known = std::find_if(panes_.begin(), panes_.end(), [&](const auto& pane) {
                return pane && pane->place.monitor == place.monitor;
            });
            if (known != panes_.end()) {
                PlacePane(**known, place, form);
                panes.push_back(std::move(*known));
            } else {
                panes.push_back(CreatePane(place, form));
            }
            form.panes.push_back(panes.back().get());
        }
    } catch (...) {
        // The run ends; the windows made so far are destroyed with the others.
        for (auto& pane : panes)
            panes_.push_back(std::move(pane));
        throw;
    }
    for (auto& gone : panes_)
        if (gone)
            DestroyPane(*gone);
    panes_ = std::move(panes);
    forms_ = std::move(forms);
    plan_ = plan;
}

void Win32Screens::Impl::LookAtMonitors()
{
    const ULONGLONG now = GetTickCount64();
    if (!look_now_ && now < next_look_)
        return;
    look_now_ = false;
    next_look_ = now + MonitorLookMilliseconds;
    const RainPlan plan = PlanRains(monitors_(), spread_, user_scale_);
    if (!(plan == plan_)) {
        ApplyPlan(plan);
        return;
    }
    // A window manager may have moved a window to another monitor (openbox does, as a monitor goes):
    // each is put back over its own.
    for (const auto& pane : panes_) {
        const Rect& wanted = pane->place.window;
        if (!(WindowRect(pane->window) == wanted))
            SetWindowPos(pane->window, HWND_TOPMOST, wanted.x, wanted.y, wanted.width, wanted.height,
                         SWP_NOACTIVATE);
    }
}

void Win32Screens::Impl::Show()
{
    shown_ = true;
    // Only the primary monitor's window is activated: Wine gives an activated window to the window
    // manager, and then waits, up to 2 s where there is none, for it to let go of the window when
    // it is hidden or destroyed, as the window of a monitor that goes is.
    for (const auto& pane : panes_) {
        const bool first = pane == panes_.front();
        const Rect& place = pane->place.window;
        ShowWindow(pane->window, first ? SW_SHOW : SW_SHOWNOACTIVATE);
        // Each monitor's whole area, rather than SW_MAXIMIZE's work area.
        SetWindowPos(pane->window, HWND_TOPMOST, place.x, place.y, place.width, place.height,
                     SWP_SHOWWINDOW | (first ? 0 : SWP_NOACTIVATE));
    }
    if (!panes_.empty())
        SetForegroundWindow(panes_.front()->window);
    for (const auto& pane : panes_)
        UpdateWindow(pane->window);
}

std::vector<Screen> Win32Screens::Impl::Screens() const
{
    std::vector<Screen> screens;
    for (const auto& form : forms_)
        screens.push_back(Screen{form->id, form.get()});
    return screens;
}

std::vector<Win32Screens::PaneView> Win32Screens::Impl::Panes() const
{
    std::vector<PaneView> views;
    for (const auto& pane : panes_)
        views.push_back(
            PaneView{reinterpret_cast<std::uintptr_t>(pane->window), pane->place, pane->form->id});
    return views;
}

bool Win32Screens::Impl::Pump()
{
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) {
            end_requested_ = true;
            continue;
        }
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    return !end_requested_;
}

void Win32Screens::Impl::DoEvents()
{
    // Screens that all go are told as none first: the rains then wait, to be taken up where they
    // stood by the screens that come. The wait for them is in the next call.
    const bool none_before = forms_.empty();
    // Thrown here, never from the window procedure: an exception must not cross the system's
    // message dispatch.
    for (;;) {
        if (!Pump())
            throw ProgramEnd{ExitClean};
        if (!display_off_) {
            LookAtMonitors();
            if (!panes_.empty() || !none_before)
                break;
        }
        // Nothing can be seen: the display is off, or there is no monitor. The rains wait where
        // they stand until a message comes (the display back on, a click, the session ending) or,
        // with no monitor, until the next look at the monitors.
        const ULONGLONG now = GetTickCount64();
        const DWORD wait =
            display_off_ ? INFINITE : static_cast<DWORD>(next_look_ > now ? next_look_ - now : 0);
        MsgWaitForMultipleObjects(0, nullptr, FALSE, wait, QS_ALLINPUT);
    }
    GdiFlush();
}

Win32Screens::Impl::Pane* Win32Screens::Impl::PaneOf(HWND window) const
{
    for (const auto& pane : panes_)
        if (pane && pane->window == window)
            return pane.get();
    return nullptr;
}

void Win32Screens::Impl::PaintBackground(HWND window, HDC dc)
{
    // The client area in the DC's own coordinates, which a pane's origin moves.
    RECT area{};
    GetClientRect(window, &area);
    DPtoLP(dc, reinterpret_cast<POINT*>(&area), 2);
    const Pane* pane = PaneOf(window);
    if (!pane || !pane->painter)
        FillRect(dc, &area, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    else
        pane->painter->FillBackground(
            reinterpret_cast<std::uintptr_t>(dc),
            Rect{area.left, area.top, area.right - area.left, area.bottom - area.top});
}

void Win32Screens::Impl::NotePower(const POWERBROADCAST_SETTING& setting)
{
    const auto power = DisplayPowerOf(IsEqualGUID(setting.PowerSetting, ConsoleDisplayState) != FALSE,
                                      setting.DataLength, setting.Data);
    if (!power)
        return;
    const bool was_off = display_off_;
    display_off_ = DrawingFor(*power) == Drawing::Wait;
    // Monitors may have come and gone while nothing was looked at.
    if (was_off && !display_off_)
        look_now_ = true;
}

LRESULT CALLBACK Win32Screens::Impl::WindowProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    if (message == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTA*>(lparam);
        SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* set = reinterpret_cast<Impl*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    if (!set)
        return DefWindowProcA(window, message, wparam, lparam);
    return set->HandleMessage(window, message, wparam, lparam);
}

LRESULT Win32Screens::Impl::HandleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    if (IsMouseButtonDown(message)) {
        end_requested_ = true;
        return 0;
    }
    switch (message) {
    case WM_ERASEBKGND:
        PaintBackground(window, reinterpret_cast<HDC>(wparam));
        return 1;
    case WM_PAINT: {
        PAINTSTRUCT paint;
        BeginPaint(window, &paint);
        EndPaint(window, &paint);
        return 0;
    }
    case WM_SYSCOMMAND:
        // No second saver on top of this one.
        if ((wparam & SysCommandMask) == SC_SCREENSAVE)
            return 0;
        break;
    case WM_DISPLAYCHANGE:
    case WM_DPICHANGED:
        // Laid out again at the next look, from the monitors as they are then; the rectangle a dpi
        // change suggests is that of one window, not of the monitors.
        look_now_ = true;
        return 0;
    case WM_POWERBROADCAST:
        if (wparam == PBT_POWERSETTINGCHANGE && lparam)
            NotePower(*reinterpret_cast<const POWERBROADCAST_SETTING*>(lparam));
        return TRUE;
    case WM_CLOSE:
        end_requested_ = true;
        return 0;
    case WM_ENDSESSION:
        if (wparam)
            end_requested_ = true;
        return 0;
    case WM_DESTROY:
        // Destroyed by anyone else, a window ends the run.
        if (!destroying_ && window != retiring_ && (window == notices_ || PaneOf(window)))
            end_requested_ = true;
        return 0;
    default:
        break;
    }
    return DefWindowProcA(window, message, wparam, lparam);
}

Win32Screens::Win32Screens(Spread spread, std::optional<double> user_scale, MonitorSource monitors)
    : impl_(std::make_unique<Impl>(spread, user_scale, std::move(monitors)))
{
    impl_->Create();
}

Win32Screens::~Win32Screens() = default;

void Win32Screens::Show() { impl_->Show(); }

std::vector<Screen> Win32Screens::Screens() { return impl_->Screens(); }

void Win32Screens::DoEvents() { impl_->DoEvents(); }

std::uintptr_t Win32Screens::OwnerWindow() const { return reinterpret_cast<std::uintptr_t>(impl_->Owner()); }

std::uintptr_t Win32Screens::NoticeWindow() const
{
    return reinterpret_cast<std::uintptr_t>(impl_->Notices());
}

std::vector<Win32Screens::PaneView> Win32Screens::Panes() const { return impl_->Panes(); }

} // namespace sorvane
