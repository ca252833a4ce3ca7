// The GDI screen windows.
#include "platform/win32/Win32Form.h"

#include "common/Ending.h"
#include "platform/win32/DisplayPower.h"
#include "platform/win32/Monitors.h"
#include "platform/win32/WideText.h"
#include "platform/win32/resource.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace sorvane {

namespace {

constexpr const char* FullScreenClass = "SorvaneRain";
constexpr const char* PreviewClass = "SorvaneRainPreview";
constexpr const char* FormCaption = "Form1";

// A message in the preview: light gray on black in the system's GUI font, kept a few (logical)
// pixels off the edges.
constexpr COLORREF MessageColour = Rgb(192, 192, 192);
constexpr int MessageMargin = 4;

// While a message is up, how often to look whether the host window still exists: nothing is
// sent to this process when another process's window goes away.
constexpr DWORD HostPollMilliseconds = 100;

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

Rect VirtualScreen()
{
    return Rect{GetSystemMetrics(SM_XVIRTUALSCREEN), GetSystemMetrics(SM_YVIRTUALSCREEN),
                GetSystemMetrics(SM_CXVIRTUALSCREEN), GetSystemMetrics(SM_CYVIRTUALSCREEN)};
}

bool RunsOnWine()
{
    HMODULE ntdll = GetModuleHandleA("ntdll.dll");
    return ntdll && GetProcAddress(ntdll, "wine_get_version");
}

bool OwnedByThisProcess(HWND window)
{
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    return process == GetCurrentProcessId();
}

bool IsMouseButtonDown(UINT message)
{
    return message == WM_LBUTTONDOWN || message == WM_MBUTTONDOWN || message == WM_RBUTTONDOWN ||
           message == WM_XBUTTONDOWN;
}

} // namespace

Density MonitorDensity(std::uintptr_t window)
{
    HWND handle = reinterpret_cast<HWND>(window);
    HMONITOR monitor = handle ? MonitorFromWindow(handle, MONITOR_DEFAULTTONEAREST)
                              : MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY);
    return Density(MonitorDpi(reinterpret_cast<std::uintptr_t>(monitor)) / StandardDpi);
}

// All the windows' state, behind the header so that users of Win32Form need no system header.
class Win32Form::Impl {
  public:
    // One window and what draws on it. Its DC's origin is moved so that the rain's positions,
    // pixels from the virtual screen's top-left, land where that monitor shows them.
    struct Pane {
        HWND window = nullptr;
        HDC dc = nullptr; // the window's own DC, kept for the run
        std::unique_ptr<GdiPainter> painter;
        PanePlace place;
    };

    Impl() = default;
    ~Impl();
    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;

    // Separate from the constructor so that a failure half-way is undone by the destructor.
    void Create(HWND parent);
    HWND Window() const { return panes_.empty() ? nullptr : panes_.front().window; }
    void SetDensity(Density density, bool given);
    RECT PreviewArea() const;
    void PlaceOverArea();
    // The size of the rain's picture in pixels: the virtual screen's, or the preview's.
    SIZE PictureSize() const;
    void Show();
    void SetForeColor(Colour colour);
    void SetFontSize(float points);
    void SetBackColor(Colour colour);
    bool SetBkMode(int mode);
    bool PutText(int x, int y, std::string_view text);
    // Runs pending messages, follows the monitors and waits while the display is off; false once
    // the run is over (a click, a close, the host gone).
    bool Events();
    void ShowTextUntilEnd(const std::string& text);

    Density density_;

  private:
    static LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
    LRESULT HandleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
    bool Pump();
    void LookAtMonitors();
    void ApplyPlan(const PanePlan& plan);
    HWND CreatePaneWindow(const Rect& place);
    void AddPane(HWND window, const PanePlace& place);
    void MovePane(Pane& pane, const PanePlace& place);
    void DestroyPane(Pane& pane);
    Pane* PaneOf(HWND window);
    void NotePower(const POWERBROADCAST_SETTING& setting);
    void PaintBackground(HWND window, HDC dc);
    void PaintMessage(HDC dc);
    HFONT MessageFont();

    HINSTANCE instance_ = GetModuleHandleA(nullptr);
    HWND parent_ = nullptr;            // the preview host; null when full screen
    const char* class_name_ = nullptr; // set once the class is registered
    bool overlay_ = false;             // the preview is a popup over the host rather than its child
    HCURSOR cursor_ = nullptr;
    HFONT message_font_ = nullptr;
    bool end_requested_ = false;
    bool showing_message_ = false; // message_ is shown in place of the rain
    std::string message_;

    std::vector<Pane> panes_; // full screen: the primary monitor's first; the preview: its one
    PanePlan plan_;           // full screen: where the panes are
    bool density_given_ = false;
    bool shown_ = false;
    HWND retiring_ = nullptr; // a pane being destroyed because its monitor went, not the run ending
    bool destroying_ = false;
    ULONGLONG next_look_ = 0;
    bool look_now_ = false;
    bool display_off_ = false;
    HPOWERNOTIFY power_notice_ = nullptr;

    // What the rain last set, for a pane that comes with a new monitor.
    Colour fore_colour_ = 0;
    Colour back_colour_ = 0;
    float points_ = InitialFontPoints;
    int bk_mode_ = Transparent;
};

void Win32Form::Impl::Create(HWND parent)
{
    parent_ = parent;
    density_ = MonitorDensity(reinterpret_cast<std::uintptr_t>(parent));
    overlay_ = parent && RunsOnWine() && !OwnedByThisProcess(parent);
    const char* class_name = parent ? PreviewClass : FullScreenClass;
    if (!parent)
        cursor_ = CreateInvisibleCursor(instance_);

    WNDCLASSEXA window_class{};
    window_class.cbSize = sizeof window_class;
    // CS_OWNDC: the DC taken once below keeps its font, colours, mode and origin for the whole run.
    window_class.style = CS_OWNDC;
    window_class.lpfnWndProc = WindowProcedure;
    window_class.hInstance = instance_;
    window_class.hIcon = LoadIconA(instance_, MAKEINTRESOURCEA(IDI_SORVANE));
    window_class.hCursor = parent ? LoadCursorA(nullptr, IDC_ARROW) : cursor_;
    window_class.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    window_class.lpszClassName = class_name;
    if (!RegisterClassExA(&window_class))
        throw RunTimeError("cannot register the window class");
    class_name_ = class_name;

    if (!parent) {
        ApplyPlan(PlanPanes(EnumerateMonitors(), VirtualScreen()));
        next_look_ = GetTickCount64() + MonitorLookMilliseconds;
        power_notice_ =
            RegisterPowerSettingNotification(Window(), &ConsoleDisplayState, DEVICE_NOTIFY_WINDOW_HANDLE);
        return;
    }
    RECT area = PreviewArea();
    HWND window = nullptr;
    if (overlay_) {
        window = CreateWindowExA(WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, class_name, FormCaption, WS_POPUP,
                                 area.left, area.top, area.right - area.left, area.bottom - area.top,
                                 GetAncestor(parent, GA_ROOT), nullptr, instance_, this);
    } else {
        window =
            CreateWindowExA(0, class_name, FormCaption, WS_CHILD | WS_CLIPSIBLINGS, 0, 0,
                            area.right - area.left, area.bottom - area.top, parent, nullptr, instance_, this);
    }
    if (!window)
        throw RunTimeError("cannot create the window");
    AddPane(window, PanePlace{});
}

Win32Form::Impl::~Impl()
{
    destroying_ = true;
    if (power_notice_)
        UnregisterPowerSettingNotification(power_notice_);
    for (Pane& pane : panes_)
        DestroyPane(pane);
    if (message_font_)
        DeleteObject(message_font_);
    if (class_name_)
        UnregisterClassA(class_name_, instance_);
    if (cursor_)
        DestroyCursor(cursor_);
}

HWND Win32Form::Impl::CreatePaneWindow(const Rect& place)
{
    HWND window =
        CreateWindowExA(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, class_name_, FormCaption, WS_POPUP, place.x,
                        place.y, place.width, place.height, nullptr, nullptr, instance_, this);
    if (!window)
        throw RunTimeError("cannot create the window");
    return window;
}

void Win32Form::Impl::AddPane(HWND window, const PanePlace& place)
{
    Pane pane;
    pane.window = window;
    pane.place = place;
    panes_.push_back(std::move(pane));
    Pane& added = panes_.back();
    added.dc = GetDC(window);
    SetViewportOrgEx(added.dc, -place.origin_x, -place.origin_y, nullptr);
    added.painter = std::make_unique<GdiPainter>(reinterpret_cast<std::uintptr_t>(added.dc));
    added.painter->SetDensity(density_);
    // A window that comes with a monitor during the run takes what the rain set last.
    added.painter->SetForeColor(fore_colour_);
    added.painter->SetFontSize(points_);
    added.painter->SetBkMode(bk_mode_);
    if (back_colour_ != 0) {
        const SIZE size = PictureSize();
        added.painter->SetBackColor(back_colour_, size.cx, size.cy);
    }
    if (shown_) {
        ShowWindow(window, SW_SHOWNOACTIVATE);
        SetWindowPos(window, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }
}

void Win32Form::Impl::MovePane(Pane& pane, const PanePlace& place)
{
    if (pane.place == place)
        return;
    pane.place = place;
    SetViewportOrgEx(pane.dc, -place.origin_x, -place.origin_y, nullptr);
    SetWindowPos(pane.window, HWND_TOPMOST, place.window.x, place.window.y, place.window.width,
                 place.window.height, SWP_NOACTIVATE);
    // What it showed belongs elsewhere now: its background until the rain comes by.
    InvalidateRect(pane.window, nullptr, TRUE);
}

void Win32Form::Impl::DestroyPane(Pane& pane)
{
    // The painter first: it deselects its fonts before deleting them.
    pane.painter.reset();
    if (pane.window && IsWindow(pane.window)) {
        ReleaseDC(pane.window, pane.dc);
        retiring_ = pane.window;
        DestroyWindow(pane.window);
        retiring_ = nullptr;
    }
    pane.window = nullptr;
}

Win32Form::Impl::Pane* Win32Form::Impl::PaneOf(HWND window)
{
    for (Pane& pane : panes_)
        if (pane.window == window)
            return &pane;
    return nullptr;
}

void Win32Form::Impl::ApplyPlan(const PanePlan& plan)
{
    // The primary monitor's window is the first, and stays the same window for the run: message
    // boxes are owned by it. Windows are moved to the monitors of the plan rather than made anew.
    plan_ = plan;
    for (std::size_t i = 0; i < plan.panes.size(); ++i) {
        if (i < panes_.size())
            MovePane(panes_[i], plan.panes[i]);
        else
            AddPane(CreatePaneWindow(plan.panes[i].window), plan.panes[i]);
    }
    while (panes_.size() > plan.panes.size()) {
        DestroyPane(panes_.back());
        panes_.pop_back();
    }
}

void Win32Form::Impl::LookAtMonitors()
{
    const ULONGLONG now = GetTickCount64();
    if (!look_now_ && now < next_look_)
        return;
    look_now_ = false;
    next_look_ = now + MonitorLookMilliseconds;
    const PanePlan plan = PlanPanes(EnumerateMonitors(), VirtualScreen());
    if (!density_given_) {
        const Density density = MonitorDensity(0);
        if (!(density == density_))
            SetDensity(density, false);
    }
    if (!(plan == plan_)) {
        ApplyPlan(plan);
        return;
    }
    // A window manager may have moved a window to another monitor (openbox does, as a monitor goes):
    // each is put back over its own.
    for (const Pane& pane : panes_) {
        RECT place{};
        const Rect& wanted = pane.place.window;
        if (GetWindowRect(pane.window, &place) &&
            !(Rect{place.left, place.top, place.right - place.left, place.bottom - place.top} == wanted))
            SetWindowPos(pane.window, HWND_TOPMOST, wanted.x, wanted.y, wanted.width, wanted.height,
                         SWP_NOACTIVATE);
    }
}

RECT Win32Form::Impl::PreviewArea() const
{
    // The host's client area: in its own coordinates for a child, on screen for an overlay.
    RECT area{};
    GetClientRect(parent_, &area);
    if (overlay_)
        MapWindowPoints(parent_, nullptr, reinterpret_cast<POINT*>(&area), 2);
    return area;
}

SIZE Win32Form::Impl::PictureSize() const
{
    if (parent_) {
        RECT area{};
        GetClientRect(Window(), &area);
        return SIZE{area.right, area.bottom};
    }
    return SIZE{plan_.virtual_screen.width, plan_.virtual_screen.height};
}

void Win32Form::Impl::PlaceOverArea()
{
    if (parent_) {
        RECT area = PreviewArea();
        SetWindowPos(Window(), nullptr, area.left, area.top, area.right - area.left, area.bottom - area.top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
        return;
    }
    // Each monitor's whole area, rather than SW_MAXIMIZE's work area.
    look_now_ = true;
    LookAtMonitors();
    for (const Pane& pane : panes_) {
        const Rect& place = pane.place.window;
        SetWindowPos(pane.window, HWND_TOPMOST, place.x, place.y, place.width, place.height,
                     SWP_SHOWWINDOW | (pane.window == Window() ? 0 : SWP_NOACTIVATE));
    }
}

void Win32Form::Impl::Show()
{
    shown_ = true;
    // Only the primary monitor's window is activated. Wine gives an activated window to the window
    // manager, and then waits, up to 2 s where there is none, for it to let go of the window when
    // it is hidden or destroyed, as the window of a monitor that goes is.
    for (const Pane& pane : panes_)
        ShowWindow(pane.window, parent_ || pane.window != Window() ? SW_SHOWNOACTIVATE : SW_SHOW);
    if (!parent_)
        SetForegroundWindow(Window());
    for (const Pane& pane : panes_)
        UpdateWindow(pane.window);
}

void Win32Form::Impl::SetDensity(Density density, bool given)
{
    density_ = density;
    density_given_ = density_given_ || given;
    for (Pane& pane : panes_) {
        pane.painter->SetDensity(density);
        pane.painter->SetFontSize(points_);
    }
    if (message_font_)
        DeleteObject(message_font_); // selected only while a message is painted
    message_font_ = nullptr;
}

void Win32Form::Impl::SetForeColor(Colour colour)
{
    fore_colour_ = colour;
    for (Pane& pane : panes_)
        pane.painter->SetForeColor(colour);
}

void Win32Form::Impl::SetFontSize(float points)
{
    points_ = points;
    for (Pane& pane : panes_)
        pane.painter->SetFontSize(points);
}

void Win32Form::Impl::SetBackColor(Colour colour)
{
    back_colour_ = colour;
    const SIZE size = PictureSize();
    for (Pane& pane : panes_)
        pane.painter->SetBackColor(colour, size.cx, size.cy);
}

bool Win32Form::Impl::SetBkMode(int mode)
{
    bool taken = true;
    for (Pane& pane : panes_)
        taken = pane.painter->SetBkMode(mode) && taken;
    if (taken)
        bk_mode_ = mode;
    return taken;
}

bool Win32Form::Impl::PutText(int x, int y, std::string_view text)
{
    if (panes_.size() == 1)
        return panes_.front().painter->PutText(x, y, text);
    // Only the monitors the text may reach: its cell is never wider or taller than twice the em of
    // its font for each character.
    const long long left = density_.Physical(x), top = density_.Physical(y);
    const long long reach = 2LL * std::max(1, density_.FontPixelHeight(points_)) *
                            static_cast<long long>(std::max<std::size_t>(1, text.size()));
    bool drawn = true;
    for (Pane& pane : panes_) {
        const PanePlace& place = pane.place;
        if (left >= place.origin_x + static_cast<long long>(place.window.width) ||
            top >= place.origin_y + static_cast<long long>(place.window.height) ||
            left + reach <= place.origin_x || top + reach <= place.origin_y)
            continue;
        drawn = pane.painter->PutText(x, y, text) && drawn;
    }
    return drawn;
}

bool Win32Form::Impl::Pump()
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
    if (parent_ && !IsWindow(parent_))
        end_requested_ = true;
    return !end_requested_;
}

bool Win32Form::Impl::Events()
{
    if (!Pump())
        return false;
    // Unseen, the rain waits here, where it stands, until a message comes: the display back on, a
    // click, the session ending.
    while (display_off_) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, INFINITE, QS_ALLINPUT);
        if (!Pump())
            return false;
    }
    if (!parent_)
        LookAtMonitors();
    return true;
}

void Win32Form::Impl::ShowTextUntilEnd(const std::string& text)
{
    if (!Window())
        return;
    message_ = text;
    showing_message_ = true;
    PlaceOverArea();
    ShowWindow(Window(), parent_ ? SW_SHOWNOACTIVATE : SW_SHOW);
    RedrawWindow(Window(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    while (Pump())
        MsgWaitForMultipleObjects(0, nullptr, FALSE, HostPollMilliseconds, QS_ALLINPUT);
}

void Win32Form::Impl::PaintBackground(HWND window, HDC dc)
{
    // The client area in the DC's own coordinates, which a pane's origin moves.
    RECT area{};
    GetClientRect(window, &area);
    DPtoLP(dc, reinterpret_cast<POINT*>(&area), 2);
    const Pane* pane = PaneOf(window);
    if (showing_message_ || !pane || !pane->painter)
        FillRect(dc, &area, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    else
        pane->painter->FillBackground(
            reinterpret_cast<std::uintptr_t>(dc),
            Rect{area.left, area.top, area.right - area.left, area.bottom - area.top});
}

void Win32Form::Impl::PaintMessage(HDC dc)
{
    PaintBackground(Window(), dc);
    RECT area{};
    GetClientRect(Window(), &area);
    const int margin = density_.Physical(MessageMargin);
    InflateRect(&area, -margin, -margin);
    // The DC is the rain's own (CS_OWNDC): leave its font, colours and mode as they were.
    int saved = SaveDC(dc);
    SelectObject(dc, MessageFont());
    ::SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, MessageColour);
    // Broken between words; DT_EDITCONTROL also breaks a word wider than the window (a long path).
    // The message is UTF-8: a folder's name may be in any script.
    const std::wstring text = Widen(message_);
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &area,
              DT_LEFT | DT_TOP | DT_WORDBREAK | DT_EDITCONTROL | DT_NOPREFIX);
    RestoreDC(dc, saved);
}

HFONT Win32Form::Impl::MessageFont()
{
    // The stock GUI font's face at a size of our own: the stock font's height follows the system
    // dpi on some systems and stays at 96 dpi on others, and neither is the window's scale.
    HGDIOBJ stock = GetStockObject(DEFAULT_GUI_FONT);
    if (!message_font_) {
        LOGFONTA face{};
        if (GetObjectA(stock, sizeof face, &face) != sizeof face)
            return static_cast<HFONT>(stock);
        face.lfHeight = FontHeightForPoints(MessagePoints, density_);
        face.lfWidth = 0;
        message_font_ = CreateFontIndirectA(&face);
    }
    return message_font_ ? message_font_ : static_cast<HFONT>(stock);
}

void Win32Form::Impl::NotePower(const POWERBROADCAST_SETTING& setting)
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

LRESULT CALLBACK Win32Form::Impl::WindowProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    if (message == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTA*>(lparam);
        SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* form = reinterpret_cast<Impl*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    if (!form)
        return DefWindowProcA(window, message, wparam, lparam);
    return form->HandleMessage(window, message, wparam, lparam);
}

LRESULT Win32Form::Impl::HandleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    if (IsMouseButtonDown(message)) {
        // The preview belongs to its host; only the full-screen saver ends on a click.
        if (!parent_)
            end_requested_ = true;
        return 0;
    }
    switch (message) {
    case WM_ERASEBKGND:
        PaintBackground(window, reinterpret_cast<HDC>(wparam));
        return 1;
    case WM_PAINT: {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(window, &paint);
        if (showing_message_ && window == Window())
            PaintMessage(dc);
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
        // Only the full-screen window is registered: a preview follows its host.
        if (!parent_ && wparam == PBT_POWERSETTINGCHANGE && lparam)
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
        if (destroying_ || window == retiring_)
            return 0;
        if (Pane* pane = PaneOf(window)) {
            pane->window = nullptr;
            end_requested_ = true;
        }
        return 0;
    default:
        break;
    }
    return DefWindowProcA(window, message, wparam, lparam);
}

Win32Form::Win32Form() : impl_(std::make_unique<Impl>()) { impl_->Create(nullptr); }

Win32Form::Win32Form(std::uintptr_t parent) : impl_(std::make_unique<Impl>())
{
    impl_->Create(reinterpret_cast<HWND>(parent));
}

Win32Form::~Win32Form() = default;

std::uintptr_t Win32Form::Window() const { return reinterpret_cast<std::uintptr_t>(impl_->Window()); }

Density Win32Form::DisplayDensity() const { return impl_->density_; }

void Win32Form::SetDensity(Density density) { impl_->SetDensity(density, true); }

void Win32Form::ShowTextUntilEnd(const std::string& text) { impl_->ShowTextUntilEnd(text); }

void Win32Form::Show() { impl_->Show(); }

void Win32Form::Maximize() { impl_->PlaceOverArea(); }

float Win32Form::Width() const
{
    return static_cast<float>(impl_->density_.Logical(static_cast<int>(impl_->PictureSize().cx)) *
                              TwipsPerPixel);
}

float Win32Form::Height() const
{
    return static_cast<float>(impl_->density_.Logical(static_cast<int>(impl_->PictureSize().cy)) *
                              TwipsPerPixel);
}

void Win32Form::SetForeColor(Colour colour) { impl_->SetForeColor(colour); }

void Win32Form::SetFontSize(float points) { impl_->SetFontSize(points); }

void Win32Form::SetBackColor(Colour colour) { impl_->SetBackColor(colour); }

bool Win32Form::SetBkMode(int mode) { return impl_->SetBkMode(mode); }

bool Win32Form::TextOutA(int x, int y, std::string_view text) { return impl_->PutText(x, y, text); }

void Win32Form::DoEvents()
{
    // Thrown here, never from the window procedure: an exception must not cross the system's
    // message dispatch.
    if (!impl_->Events())
        throw ProgramEnd{ExitClean};
}

} // namespace sorvane
