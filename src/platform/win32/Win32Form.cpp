// The GDI screen window.
#include "platform/win32/Win32Form.h"

#include "common/Ending.h"
#include "platform/win32/resource.h"

#include <cmath>

namespace sorvane {

namespace {

constexpr const char* FullScreenClass = "SorvaneRain";
constexpr const char* PreviewClass = "SorvaneRainPreview";
constexpr const char* FormCaption = "Form1";

HCURSOR CreateInvisibleCursor(HINSTANCE instance)
{
    // 16 x 16 at one bit per pixel: AND all ones keeps the screen, XOR all zeros changes nothing.
    BYTE and_mask[16 * 16 / 8];
    BYTE xor_mask[16 * 16 / 8];
    FillMemory(and_mask, sizeof and_mask, 0xFF);
    ZeroMemory(xor_mask, sizeof xor_mask);
    return CreateCursor(instance, 0, 0, 16, 16, and_mask, xor_mask);
}

RECT VirtualScreen()
{
    int x = GetSystemMetrics(SM_XVIRTUALSCREEN);
    int y = GetSystemMetrics(SM_YVIRTUALSCREEN);
    return {x, y, x + GetSystemMetrics(SM_CXVIRTUALSCREEN), y + GetSystemMetrics(SM_CYVIRTUALSCREEN)};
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

RECT Win32Form::PreviewArea(HWND parent) const
{
    RECT area{};
    GetClientRect(parent, &area);
    if (overlay_) {
        // On screen, where the host's client area is.
        MapWindowPoints(parent, nullptr, reinterpret_cast<POINT*>(&area), 2);
    }
    return area;
}

int FontHeightForPoints(float points, int dpi)
{
    return -static_cast<int>(std::lround(static_cast<double>(points) * dpi / 72.0));
}

Win32Form::Win32Form(HINSTANCE instance) { Create(instance, nullptr); }

Win32Form::Win32Form(HINSTANCE instance, HWND parent) { Create(instance, parent); }

void Win32Form::Create(HINSTANCE instance, HWND parent)
{
    parent_ = parent;
    overlay_ = parent && RunsOnWine() && !OwnedByThisProcess(parent);
    const char* class_name = parent ? PreviewClass : FullScreenClass;
    if (!parent)
        cursor_ = CreateInvisibleCursor(instance);

    WNDCLASSEXA window_class{};
    window_class.cbSize = sizeof window_class;
    // CS_OWNDC: the DC taken once below keeps its font, colours and mode for the whole run.
    window_class.style = CS_OWNDC;
    window_class.lpfnWndProc = WindowProcedure;
    window_class.hInstance = instance;
    window_class.hIcon = LoadIconA(instance, MAKEINTRESOURCEA(IDI_SORVANE));
    window_class.hCursor = parent ? LoadCursorA(nullptr, IDC_ARROW) : cursor_;
    window_class.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    window_class.lpszClassName = class_name;
    if (!RegisterClassExA(&window_class))
        throw RunTimeError("cannot register the window class");

    back_brush_ = CreateSolidBrush(Rgb(0, 0, 0));
    if (parent) {
        RECT area = PreviewArea(parent);
        if (overlay_) {
            window_ = CreateWindowExA(WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, class_name, FormCaption, WS_POPUP,
                                      area.left, area.top, area.right - area.left, area.bottom - area.top,
                                      GetAncestor(parent, GA_ROOT), nullptr, instance, this);
        } else {
            window_ = CreateWindowExA(0, class_name, FormCaption, WS_CHILD | WS_CLIPSIBLINGS, 0, 0,
                                      area.right - area.left, area.bottom - area.top, parent, nullptr,
                                      instance, this);
        }
    } else {
        RECT screen = VirtualScreen();
        window_ = CreateWindowExA(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, class_name, FormCaption, WS_POPUP,
                                  screen.left, screen.top, screen.right - screen.left,
                                  screen.bottom - screen.top, nullptr, nullptr, instance, this);
    }
    if (!window_)
        throw RunTimeError("cannot create the window");

    dc_ = GetDC(window_);
    SetBkMode(Transparent);
    SetBkColor(dc_, Rgb(0, 0, 0));
    SetTextColor(dc_, Rgb(0, 0, 0));
    SetFontSize(InitialFontPoints);
}

Win32Form::~Win32Form()
{
    if (window_ && IsWindow(window_)) {
        // Fonts still selected into a DC must not be deleted.
        SelectObject(dc_, GetStockObject(SYSTEM_FONT));
        ReleaseDC(window_, dc_);
        DestroyWindow(window_);
    }
    for (auto& [height, font] : fonts_)
        DeleteObject(font);
    DeleteObject(back_brush_);
    UnregisterClassA(parent_ ? PreviewClass : FullScreenClass, GetModuleHandleA(nullptr));
    if (cursor_)
        DestroyCursor(cursor_);
}

void Win32Form::Show()
{
    ShowWindow(window_, parent_ ? SW_SHOWNOACTIVATE : SW_SHOW);
    if (!parent_)
        SetForegroundWindow(window_);
    UpdateWindow(window_);
}

void Win32Form::Maximize()
{
    // The whole virtual screen, every monitor, rather than SW_MAXIMIZE's one monitor.
    if (parent_) {
        RECT area = PreviewArea(parent_);
        SetWindowPos(window_, nullptr, area.left, area.top, area.right - area.left, area.bottom - area.top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
    } else {
        RECT screen = VirtualScreen();
        SetWindowPos(window_, HWND_TOPMOST, screen.left, screen.top, screen.right - screen.left,
                     screen.bottom - screen.top, SWP_SHOWWINDOW);
    }
}

float Win32Form::Width() const
{
    RECT area{};
    GetClientRect(window_, &area);
    return static_cast<float>((area.right - area.left) * TwipsPerPixel);
}

float Win32Form::Height() const
{
    RECT area{};
    GetClientRect(window_, &area);
    return static_cast<float>((area.bottom - area.top) * TwipsPerPixel);
}

void Win32Form::SetForeColor(Colour colour) { SetTextColor(dc_, colour); }

void Win32Form::SetFontSize(float points)
{
    int height = FontHeightForPoints(points, GetDeviceCaps(dc_, LOGPIXELSY));
    if (height == font_height_)
        return;
    auto found = fonts_.find(height);
    if (found == fonts_.end()) {
        HFONT font =
            CreateFontA(height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                        CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, RainFontFace);
        if (!font)
            return;
        found = fonts_.emplace(height, font).first;
    }
    SelectObject(dc_, found->second);
    font_height_ = height;
}

void Win32Form::SetBackColor(Colour colour)
{
    if (HBRUSH brush = CreateSolidBrush(colour)) {
        DeleteObject(back_brush_);
        back_brush_ = brush;
    }
    PaintBackground(dc_);
    SetBkColor(dc_, colour);
}

bool Win32Form::SetBkMode(int mode)
{
    // Handed on as it is: GDI refuses anything but TRANSPARENT and OPAQUE and keeps its mode.
    return ::SetBkMode(dc_, mode) != 0;
}

bool Win32Form::TextOutA(int x, int y, std::string_view text)
{
    return ::TextOutA(dc_, x, y, text.data(), static_cast<int>(text.size())) != FALSE;
}

void Win32Form::DoEvents()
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
    // Thrown here, never from the window procedure: an exception must not cross the system's
    // message dispatch.
    if (end_requested_)
        throw ProgramEnd{ExitClean};
}

void Win32Form::PaintBackground(HDC dc)
{
    RECT area{};
    GetClientRect(window_, &area);
    FillRect(dc, &area, back_brush_);
}

LRESULT CALLBACK Win32Form::WindowProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    if (message == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTA*>(lparam);
        SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* form = reinterpret_cast<Win32Form*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    if (!form || !form->window_)
        return DefWindowProcA(window, message, wparam, lparam);
    return form->HandleMessage(window, message, wparam, lparam);
}

LRESULT Win32Form::HandleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    if (IsMouseButtonDown(message)) {
        // The preview belongs to its host; only the full-screen saver ends on a click.
        if (!parent_)
            end_requested_ = true;
        return 0;
    }
    switch (message) {
    case WM_ERASEBKGND:
        PaintBackground(reinterpret_cast<HDC>(wparam));
        return 1;
    case WM_PAINT: {
        PAINTSTRUCT paint;
        BeginPaint(window, &paint);
        EndPaint(window, &paint);
        return 0;
    }
    case WM_SYSCOMMAND:
        // No second saver on top of this one.
        if ((wparam & 0xFFF0) == SC_SCREENSAVE)
            return 0;
        break;
    case WM_CLOSE:
        end_requested_ = true;
        return 0;
    case WM_ENDSESSION:
        if (wparam)
            end_requested_ = true;
        return 0;
    case WM_DESTROY:
        end_requested_ = true;
        window_ = nullptr;
        return 0;
    default:
        break;
    }
    return DefWindowProcA(window, message, wparam, lparam);
}

} // namespace sorvane
