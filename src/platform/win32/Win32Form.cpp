// The GDI preview window.
#include "platform/win32/Win32Form.h"

#include "common/Ending.h"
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

constexpr const char* PreviewClass = "SorvaneRainPreview";
constexpr const char* FormCaption = "Form1";

// A message in the preview: light gray on black in the system's GUI font, kept a few (logical)
// pixels off the edges.
constexpr COLORREF MessageColour = Rgb(192, 192, 192);
constexpr int MessageMargin = 4;

// While a message is up, how often to look whether the host window still exists: nothing is
// sent to this process when another process's window goes away.
constexpr DWORD HostPollMilliseconds = 100;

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

} // namespace

Density MonitorDensity(std::uintptr_t window)
{
    HWND handle = reinterpret_cast<HWND>(window);
    HMONITOR monitor = handle ? MonitorFromWindow(handle, MONITOR_DEFAULTTONEAREST)
                              : MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY);
    return Density(MonitorDpi(reinterpret_cast<std::uintptr_t>(monitor)) / StandardDpi);
}

// The window's state, behind the header so that users of Win32Form need no system header.
class Win32Form::Impl {
  public:
    Impl() = default;
    ~Impl();
    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;

    // Separate from the constructor so that a failure half-way is undone by the destructor.
    void Create(HWND parent);
    HWND Window() const { return window_; }
    void SetDensity(Density density);
    RECT PreviewArea() const;
    void PlaceOverArea();
    // The preview's size in pixels.
    SIZE PictureSize() const;
    void Show();
    // Runs pending messages; false once the run is over (the host gone, a close).
    bool Pump();
    void ShowTextUntilEnd(const std::string& text);

    Density density_;
    std::unique_ptr<GdiPainter> painter_;

  private:
    static LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
    LRESULT HandleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
    void PaintBackground(HDC dc);
    void PaintMessage(HDC dc);
    HFONT MessageFont();

    HINSTANCE instance_ = GetModuleHandleA(nullptr);
    HWND parent_ = nullptr;
    HWND window_ = nullptr;
    HDC dc_ = nullptr; // the window's own DC, kept for the run
    bool class_registered_ = false;
    bool overlay_ = false; // a popup over the host rather than its child
    HFONT message_font_ = nullptr;
    bool end_requested_ = false;
    bool destroying_ = false;
    bool showing_message_ = false; // message_ is shown in place of the rain
    std::string message_;
};

void Win32Form::Impl::Create(HWND parent)
{
    parent_ = parent;
    density_ = MonitorDensity(reinterpret_cast<std::uintptr_t>(parent));
    overlay_ = RunsOnWine() && !OwnedByThisProcess(parent);

    WNDCLASSEXA window_class{};
    window_class.cbSize = sizeof window_class;
    // CS_OWNDC: the DC taken once below keeps its font, colours and mode for the whole run.
    window_class.style = CS_OWNDC;
    window_class.lpfnWndProc = WindowProcedure;
    window_class.hInstance = instance_;
    window_class.hIcon = LoadIconA(instance_, MAKEINTRESOURCEA(IDI_SORVANE));
    window_class.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    window_class.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    window_class.lpszClassName = PreviewClass;
    if (!RegisterClassExA(&window_class))
        throw RunTimeError("cannot register the window class");
    class_registered_ = true;

    RECT area = PreviewArea();
    if (overlay_) {
        window_ = CreateWindowExA(WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, PreviewClass, FormCaption, WS_POPUP,
                                  area.left, area.top, area.right - area.left, area.bottom - area.top,
                                  GetAncestor(parent, GA_ROOT), nullptr, instance_, this);
    } else {
        window_ =
            CreateWindowExA(0, PreviewClass, FormCaption, WS_CHILD | WS_CLIPSIBLINGS, 0, 0,
                            area.right - area.left, area.bottom - area.top, parent, nullptr, instance_, this);
    }
    if (!window_)
        throw RunTimeError("cannot create the window");
    dc_ = GetDC(window_);
    painter_ = std::make_unique<GdiPainter>(reinterpret_cast<std::uintptr_t>(dc_));
    painter_->SetDensity(density_);
}

Win32Form::Impl::~Impl()
{
    destroying_ = true;
    // The painter first: it deselects its fonts before deleting them.
    painter_.reset();
    if (window_ && IsWindow(window_)) {
        ReleaseDC(window_, dc_);
        DestroyWindow(window_);
    }
    if (message_font_)
        DeleteObject(message_font_);
    if (class_registered_)
        UnregisterClassA(PreviewClass, instance_);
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
    RECT area{};
    GetClientRect(window_, &area);
    return SIZE{area.right, area.bottom};
}

void Win32Form::Impl::PlaceOverArea()
{
    RECT area = PreviewArea();
    SetWindowPos(window_, nullptr, area.left, area.top, area.right - area.left, area.bottom - area.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

void Win32Form::Impl::Show()
{
    ShowWindow(window_, SW_SHOWNOACTIVATE);
    UpdateWindow(window_);
}

void Win32Form::Impl::SetDensity(Density density)
{
    density_ = density;
    painter_->SetDensity(density);
    if (message_font_)
        DeleteObject(message_font_); // selected only while a message is painted
    message_font_ = nullptr;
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
    if (!IsWindow(parent_))
        end_requested_ = true;
    return !end_requested_;
}

void Win32Form::Impl::ShowTextUntilEnd(const std::string& text)
{
    if (!window_)
        return;
    message_ = text;
    showing_message_ = true;
    PlaceOverArea();
    ShowWindow(window_, SW_SHOWNOACTIVATE);
    RedrawWindow(window_, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    while (Pump())
        MsgWaitForMultipleObjects(0, nullptr, FALSE, HostPollMilliseconds, QS_ALLINPUT);
}

void Win32Form::Impl::PaintBackground(HDC dc)
{
    RECT area{};
    GetClientRect(window_, &area);
    if (showing_message_ || !painter_)
        FillRect(dc, &area, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    else
        painter_->FillBackground(reinterpret_cast<std::uintptr_t>(dc), Rect{0, 0, area.right, area.bottom});
}

void Win32Form::Impl::PaintMessage(HDC dc)
{
    PaintBackground(dc);
    RECT area{};
    GetClientRect(window_, &area);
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
    switch (message) {
    // The preview belongs to its host: a click on it is the host's business.
    case WM_LBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_XBUTTONDOWN:
        return 0;
    case WM_ERASEBKGND:
        PaintBackground(reinterpret_cast<HDC>(wparam));
        return 1;
    case WM_PAINT: {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(window, &paint);
        if (showing_message_)
            PaintMessage(dc);
        EndPaint(window, &paint);
        return 0;
    }
    case WM_CLOSE:
        end_requested_ = true;
        return 0;
    case WM_ENDSESSION:
        if (wparam)
            end_requested_ = true;
        return 0;
    case WM_DESTROY:
        if (!destroying_ && window == window_) {
            window_ = nullptr;
            end_requested_ = true;
        }
        return 0;
    default:
        break;
    }
    return DefWindowProcA(window, message, wparam, lparam);
}

Win32Form::Win32Form(std::uintptr_t parent) : impl_(std::make_unique<Impl>())
{
    impl_->Create(reinterpret_cast<HWND>(parent));
}

Win32Form::~Win32Form() = default;

std::uintptr_t Win32Form::Window() const { return reinterpret_cast<std::uintptr_t>(impl_->Window()); }

Density Win32Form::DisplayDensity() const { return impl_->density_; }

void Win32Form::SetDensity(Density density) { impl_->SetDensity(density); }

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

void Win32Form::SetForeColor(Colour colour) { impl_->painter_->SetForeColor(colour); }

void Win32Form::SetFontSize(float points) { impl_->painter_->SetFontSize(points); }

void Win32Form::SetBackColor(Colour colour)
{
    const SIZE size = impl_->PictureSize();
    impl_->painter_->SetBackColor(colour, size.cx, size.cy);
}

bool Win32Form::SetBkMode(int mode) { return impl_->painter_->SetBkMode(mode); }

bool Win32Form::TextOutA(int x, int y, std::string_view text) { return impl_->painter_->PutText(x, y, text); }

void Win32Form::DoEvents()
{
    // Thrown here, never from the window procedure: an exception must not cross the system's
    // message dispatch.
    if (!impl_->Pump())
        throw ProgramEnd{ExitClean};
}

} // namespace sorvane
