// Checks of the Win32 back end on a live desktop (run under Wine by run_wine_tests.sh): those that
// need no window (PlainChecks.h: paths, the directory search, the clock text, font heights, the
// command line), the density (the desktop's dpi as the windows' scale, positions, fonts and
// messages drawn at it), the window's device context and events, messages drawn in a preview, and
// failures reported rather than swallowed; the settings (SettingsChecks.h) and, given a folder of
// pictures, the WIC decoder (PictureChecks.h); the display's power (ScreenChecks.h). Prints one line per
// failed check and exits non-zero when any failed. Usage: win32_checks [--dpi N] [--pictures DIR]
// [--dialog] | --screen | --monitors LIST [--span]   (N: the dpi the desktop is set to, default 96; DIR: what
// pictures.sh makes, as a Windows path; --dialog: Form2's checks alone; --screen: the screens' size;
// --monitors: the monitors and the rain's windows over them alone, LIST as ScreenChecks.h says,
// --span for one rain over them)
#include "Checks.h"
#include "PictureChecks.h"
#include "PlainChecks.h"
#include "ScreenChecks.h"
#include "SettingsChecks.h"
#include "common/Ending.h"
#include "platform/win32/Win32Form.h"
#include "platform/win32/Win32Screens.h"
#include "platform/win32/Win32Services.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

using checks::Check;

constexpr float Twips = sorvane::TwipsPerPixel;
// The scale the desktop is set to (--dpi / 96).
double desktop_scale = 1.0;

HWND WindowOf(const sorvane::Win32Form& form) { return reinterpret_cast<HWND>(form.Window()); }

// The full screen's first window (the primary monitor's) and its rain's screen.
HWND WindowOf(const sorvane::Win32Screens& screens)
{
    const auto panes = screens.Panes();
    return panes.empty() ? nullptr : reinterpret_cast<HWND>(panes.front().window);
}
sorvane::Form1& FormOf(sorvane::Win32Screens& screens) { return *screens.Screens().front().form; }
sorvane::Density DensityOf(const sorvane::Win32Screens& screens)
{
    return screens.Panes().front().place.density;
}

// The desktop's dpi reaches the windows: each monitor's for the full screen, the host's monitor's
// for a preview.
void CheckDesktopScale(HINSTANCE instance)
{
    HDC screen = GetDC(nullptr);
    const int system_dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    std::printf("desktop: %d dpi (LOGPIXELSY), monitor scale %g\n", system_dpi,
                sorvane::MonitorDensity(0).Scale());
    Check(sorvane::MonitorDensity(0).Scale() == desktop_scale,
          "the primary monitor's scale is the desktop's: " +
              std::to_string(sorvane::MonitorDensity(0).Scale()));
    {
        sorvane::Win32Screens screens;
        Check(DensityOf(screens).Scale() == desktop_scale, "the full screen takes the monitor's scale");
    }
    {
        sorvane::Win32Screens screens(sorvane::Spread::PerMonitor, 1.25);
        Check(DensityOf(screens).Scale() == 1.25, "a scale given wins over the monitor's");
    }
    HWND parent = CreateWindowExA(0, "STATIC", "host", WS_POPUP | WS_VISIBLE, 50, 60, 200, 150, nullptr,
                                  nullptr, instance, nullptr);
    {
        sorvane::Win32Form form(reinterpret_cast<std::uintptr_t>(parent));
        Check(form.DisplayDensity().Scale() == desktop_scale,
              "a preview takes the scale of its host's monitor");
    }
    DestroyWindow(parent);
}

struct LitBox {
    int left = INT_MAX, top = INT_MAX, right = -1, bottom = -1; // right and bottom exclusive
    int Height() const { return bottom - top; }
};

LitBox FindColour(HDC dc, int width, int height, COLORREF colour)
{
    LitBox box;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (GetPixel(dc, x, y) == colour) {
                box.left = std::min(box.left, x);
                box.top = std::min(box.top, y);
                box.right = std::max(box.right, x + 1);
                box.bottom = std::max(box.bottom, y + 1);
            }
    return box;
}

// At scale s the window is a logical screen of 1/s its pixels, and a glyph drawn at a logical
// place lands at s times it, s times as tall.
void CheckScaledDrawing()
{
    const COLORREF green = sorvane::Rgb(0, 255, 0);
    int height_at_1 = 0;
    for (double scale : {1.0, 1.5, 2.0}) {
        const std::string at = " at scale " + std::to_string(scale);
        sorvane::Win32Screens screens(sorvane::Spread::PerMonitor, scale);
        screens.Show();
        screens.DoEvents();
        sorvane::Form1& form = FormOf(screens);
        HWND window = WindowOf(screens);
        // The primary monitor's.
        const int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
        Check(form.Width() == static_cast<float>(sorvane::Density(scale).Logical(width)) * Twips &&
                  form.Height() == static_cast<float>(sorvane::Density(scale).Logical(height)) * Twips,
              "the size in twips is the logical screen's" + at);

        HDC dc = GetDC(window);
        form.SetFontSize(8.0f);
        LOGFONTA font{};
        GetObjectA(GetCurrentObject(dc, OBJ_FONT), sizeof font, &font);
        Check(font.lfHeight == sorvane::FontHeightForPoints(8.0f, sorvane::Density(scale)),
              "8 points are drawn at 96 x scale dpi" + at + ": " + std::to_string(font.lfHeight));
        form.SetForeColor(green);
        form.TextOutA(11, 7, "|");
        const LitBox box = FindColour(dc, 80, 80, green);
        ReleaseDC(window, dc);
        const int x = sorvane::Density(scale).Physical(11);
        const int y = sorvane::Density(scale).Physical(7);
        // The bar starts a pixel or two into its cell; it never starts before it.
        Check(box.left >= x && box.left <= x + 3 && box.top >= y && box.top <= y + 4,
              "the glyph lands at the place times the scale" + at + ": " + std::to_string(box.left) + "," +
                  std::to_string(box.top));
        if (scale == 1.0)
            height_at_1 = box.Height();
        Check(std::abs(box.Height() - scale * height_at_1) <= 2,
              "the glyph is scale times as tall" + at + ": " + std::to_string(box.Height()) + " against " +
                  std::to_string(height_at_1));
    }
}

bool EndsAfter(sorvane::Form1& form, HWND window, UINT message, WPARAM wparam = 0)
{
    PostMessageA(window, message, wparam, 0);
    try {
        form.DoEvents();
    } catch (const sorvane::ProgramEnd& end) {
        return end.exit_code == 0;
    }
    return false;
}

bool EndsAfter(sorvane::Win32Form& form, UINT message, WPARAM wparam = 0)
{
    return EndsAfter(form, WindowOf(form), message, wparam);
}

bool EndsAfter(sorvane::Win32Screens& screens, HWND window, UINT message, WPARAM wparam = 0)
{
    PostMessageA(window, message, wparam, 0);
    try {
        screens.DoEvents();
    } catch (const sorvane::ProgramEnd& end) {
        return end.exit_code == 0;
    }
    return false;
}

int CountPixels(HDC dc, int left, int top, int right, int bottom, COLORREF colour)
{
    int count = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            count += GetPixel(dc, x, y) == colour ? 1 : 0;
    return count;
}

void CheckFullScreenForm()
{
    sorvane::Win32Screens screens;
    screens.Show();
    screens.DoEvents();
    sorvane::Form1& form = FormOf(screens);
    HWND window = WindowOf(screens);
    HDC dc = GetDC(window); // the window's own DC: the one the form draws with

    const sorvane::Density density = DensityOf(screens);
    Check(form.Width() == static_cast<float>(density.Logical(GetSystemMetrics(SM_CXSCREEN))) * Twips,
          "width covers the monitor");
    Check(form.Height() == static_cast<float>(density.Logical(GetSystemMetrics(SM_CYSCREEN))) * Twips,
          "height covers the monitor");
    LONG style = GetWindowLongA(window, GWL_STYLE);
    LONG ex_style = GetWindowLongA(window, GWL_EXSTYLE);
    Check((style & WS_POPUP) && !(style & (WS_CAPTION | WS_THICKFRAME)), "a popup without border");
    Check((ex_style & WS_EX_TOOLWINDOW) && (ex_style & WS_EX_TOPMOST), "top-most tool window");
    char caption[32] = {};
    GetWindowTextA(window, caption, sizeof caption);
    Check(std::string(caption) == "Form1", "caption Form1");

    Check(GetBkMode(dc) == TRANSPARENT, "text starts transparent");
    Check(!form.SetBkMode(13) && GetBkMode(dc) == TRANSPARENT, "mode 13 is refused and changes nothing");
    Check(form.SetBkMode(sorvane::Opaque) && GetBkMode(dc) == OPAQUE, "opaque mode is taken");

    char face[LF_FACESIZE] = {};
    GetTextFaceA(dc, sizeof face, face);
    TEXTMETRICA metrics{};
    GetTextMetricsA(dc, &metrics);
    std::printf("font asked for: Small Fonts; given: %s, height %ld\n", face, metrics.tmHeight);
    HGDIOBJ first = GetCurrentObject(dc, OBJ_FONT);
    form.SetFontSize(8.0f);
    Check(GetCurrentObject(dc, OBJ_FONT) != first, "a new size selects another font");
    form.SetFontSize(sorvane::InitialFontPoints);
    Check(GetCurrentObject(dc, OBJ_FONT) == first, "a size seen before reuses its font");

    const COLORREF blue = sorvane::Rgb(0, 0, 255);
    form.SetBackColor(blue);
    Check(CountPixels(dc, 0, 0, 40, 40, blue) == 1600 && GetBkColor(dc) == blue, "back colour repaints all");
    form.SetBackColor(0);
    form.SetBkMode(sorvane::Transparent);
    const COLORREF green = sorvane::Rgb(0, 255, 0);
    form.SetForeColor(green);
    Check(form.TextOutA(10, 10, "W#"), "TextOutA draws");
    Check(CountPixels(dc, 10, 10, 40, 40, green) > 5, "text is drawn in the fore colour at its place");
    Check(CountPixels(dc, 0, 0, 10, 10, green) == 0, "text starts at the cell's top-left");
    ReleaseDC(window, dc);

    const std::pair<UINT, bool> messages[] = {
        {WM_KEYDOWN, false},
        {WM_MOUSEMOVE, false},
        {WM_LBUTTONDOWN, true},
    };
    for (auto [message, ends] : messages)
        Check(EndsAfter(screens, window, message) == ends,
              "message " + std::to_string(message) + (ends ? " ends" : " goes on"));
}

void CheckEndings()
{
    const std::pair<UINT, WPARAM> endings[] = {
        {WM_RBUTTONDOWN, 0}, {WM_MBUTTONDOWN, 0}, {WM_XBUTTONDOWN, 0}, {WM_CLOSE, 0}, {WM_ENDSESSION, TRUE},
    };
    for (auto [message, wparam] : endings) {
        sorvane::Win32Screens screens;
        Check(EndsAfter(screens, WindowOf(screens), message, wparam),
              "message " + std::to_string(message) + " ends the run");
    }
    sorvane::Win32Screens screens;
    Check(!EndsAfter(screens, WindowOf(screens), WM_ENDSESSION, FALSE), "a cancelled session end goes on");
    Check(EndsAfter(screens, reinterpret_cast<HWND>(screens.NoticeWindow()), WM_ENDSESSION, TRUE),
          "the session's end told to the hidden window ends the run");
}

void CheckPreviewForm(HINSTANCE instance)
{
    HWND parent = CreateWindowExA(0, "STATIC", "host", WS_POPUP | WS_VISIBLE, 50, 60, 200, 150, nullptr,
                                  nullptr, instance, nullptr);
    sorvane::Win32Form form(reinterpret_cast<std::uintptr_t>(parent));
    form.Show();
    form.Maximize();
    Check(GetParent(WindowOf(form)) == parent && (GetWindowLongA(WindowOf(form), GWL_STYLE) & WS_CHILD),
          "the preview is a child of the host");
    Check(form.Width() == static_cast<float>(form.DisplayDensity().Logical(200)) * Twips &&
              form.Height() == static_cast<float>(form.DisplayDensity().Logical(150)) * Twips,
          "the preview fills the host");
    HDC dc = GetDC(WindowOf(form));
    const COLORREF green = sorvane::Rgb(0, 255, 0);
    form.SetForeColor(green);
    form.TextOutA(5, 5, "W#");
    Check(CountPixels(dc, 5, 5, 35, 35, green) > 5, "the preview draws into its window");
    ReleaseDC(WindowOf(form), dc);
    Check(!EndsAfter(form, WM_LBUTTONDOWN), "a click on the preview is ignored");
    DestroyWindow(parent);
    bool ended = false;
    try {
        form.DoEvents();
    } catch (const sorvane::ProgramEnd& end) {
        ended = end.exit_code == 0;
    }
    Check(ended, "the preview ends when its host goes away");
}

// What a preview shows in place of a box, seen from inside its own message loop: a timer on the
// host looks at the preview window and then closes the host, which must end the wait.
struct PreviewLook {
    HWND preview = nullptr;
    int lit_pixels = 0;
    int lit_rows = 0;
    int right_margin_lit = 0;
    LitBox lit;
};
PreviewLook look;

void CALLBACK LookAndClose(HWND host, UINT, UINT_PTR timer, DWORD)
{
    KillTimer(host, timer);
    RECT area{};
    GetClientRect(look.preview, &area);
    HDC dc = GetDC(look.preview);
    for (int y = 0; y < area.bottom; ++y) {
        int in_row = 0;
        for (int x = 0; x < area.right; ++x) {
            if (GetPixel(dc, x, y) != 0) {
                ++in_row;
                look.right_margin_lit += x >= area.right - 2 ? 1 : 0;
                look.lit.left = std::min(look.lit.left, x);
                look.lit.top = std::min(look.lit.top, y);
                look.lit.right = std::max(look.lit.right, x + 1);
                look.lit.bottom = std::max(look.lit.bottom, y + 1);
            }
        }
        look.lit_pixels += in_row;
        look.lit_rows += in_row > 0 ? 1 : 0;
    }
    ReleaseDC(look.preview, dc);
    DestroyWindow(host);
}

// Shows text in a preview of a host of the size, and looks at it once it is up.
PreviewLook LookAtPreviewMessage(HINSTANCE instance, const char* text, int width, int height, double scale)
{
    HWND host = CreateWindowExA(0, "STATIC", "host", WS_POPUP | WS_VISIBLE, 50, 60, width, height, nullptr,
                                nullptr, instance, nullptr);
    sorvane::Win32Form form(reinterpret_cast<std::uintptr_t>(host));
    form.SetDensity(sorvane::Density(scale));
    form.Show();
    look = {};
    look.preview = WindowOf(form);
    SetTimer(host, 1, 500, LookAndClose);
    form.ShowTextUntilEnd(text);
    Check(!IsWindow(host), "the message stays up until the host goes away");
    return look;
}

void CheckPreviewMessage(HINSTANCE instance)
{
    const PreviewLook wrapped =
        LookAtPreviewMessage(instance,
                             "No images found, please create folder C:\\Windows\\System32\\SorvaneBMP and "
                             "place at least one image",
                             160, 120, 1.0);
    Check(wrapped.lit_pixels > 100,
          "the message is drawn in the preview: " + std::to_string(wrapped.lit_pixels));
    // One line of the GUI font is about 13 pixels high; the text needs several at this width.
    Check(wrapped.lit_rows > 30, "the message wraps over several lines: " + std::to_string(wrapped.lit_rows));
    Check(wrapped.right_margin_lit == 0, "the message keeps off the right edge");

    // One line, at the standard size and twice it: twice as tall and wide, twice as far in.
    const LitBox one = LookAtPreviewMessage(instance, "Sorvane", 300, 100, 1.0).lit;
    const LitBox two = LookAtPreviewMessage(instance, "Sorvane", 300, 100, 2.0).lit;
    std::printf("preview message \"Sorvane\": %dx%d at (%d, %d) at scale 1, %dx%d at (%d, %d) at scale 2\n",
                one.right - one.left, one.Height(), one.left, one.top, two.right - two.left, two.Height(),
                two.left, two.top);
    Check(one.Height() > 5 && std::abs(two.Height() - 2 * one.Height()) <= 2 &&
              std::abs((two.right - two.left) - 2 * (one.right - one.left)) <= 4,
          "the message's text is twice the size at scale 2");
    Check(two.left >= 2 * one.left - 1 && two.top >= 2 * one.top - 1,
          "the margin is twice as wide at scale 2");
}

// Reports what a preview would draw, so that no box opens (a box would hold the checks up).
struct Recorder {
    std::vector<std::string> texts;
    sorvane::Win32Services services;
    Recorder()
    {
        services.ShowMessagesIn([this](const std::string& text) { texts.push_back(text); });
    }
};

void CheckFailuresReported()
{
    struct Case {
        const char* what;
        std::function<int()> run;
        int exit_code;
        const char* report; // nullptr: nothing reported
    };
    const Case cases[] = {
        {"a clean end", [] { return 0; }, 0, nullptr},
        {"no images", [] { return sorvane::ExitNoImages; }, 2, nullptr},
        {"a run-time error", []() -> int { throw sorvane::RunTimeError("bad image"); }, 1,
         "Run-time error: bad image"},
        {"another std::exception", []() -> int { throw std::out_of_range("index 7"); }, 1,
         "Run-time error: index 7"},
        {"something not an exception", []() -> int { throw 42; }, 1, "Run-time error: an unknown failure"},
    };
    for (const auto& item : cases) {
        Recorder recorder;
        int code = sorvane::RunReportingFailures(recorder.services, item.run);
        Check(code == item.exit_code, std::string(item.what) + " gives exit code " + std::to_string(code));
        std::vector<std::string> expected;
        if (item.report)
            expected.push_back(item.report);
        Check(recorder.texts == expected, std::string(item.what) + ": the report drawn in place of a box");
    }
    Recorder recorder;
    recorder.services.ShowMessage("no images here", sorvane::ProgramTitle);
    Check(recorder.texts == std::vector<std::string>{"no images here"}, "a message goes in place of a box");
}

// Presses OK on the box named Sorvane once it is shown; sets the flag when it was.
DWORD WINAPI PressOkOnBox(void* data)
{
    auto* seen = static_cast<std::atomic<bool>*>(data);
    const ULONGLONG until = GetTickCount64() + 5000;
    while (GetTickCount64() < until) {
        HWND box = FindWindowW(L"#32770", L"Sorvane");
        if (box && IsWindowVisible(box)) {
            *seen = true;
            PostMessageW(box, WM_COMMAND, IDOK, 0);
            return 0;
        }
        Sleep(10);
    }
    return 0;
}

// A box whose owner has gone (the host's window closed as the box came) still shows, unowned: a box
// that fails to show would end the program with nothing seen.
void CheckBoxWithoutItsOwner()
{
    HWND gone =
        CreateWindowExW(0, L"STATIC", L"gone", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    DestroyWindow(gone);
    sorvane::Win32Services services;
    services.SetOwnerWindow(reinterpret_cast<std::uintptr_t>(gone));
    std::atomic<bool> seen{false};
    HANDLE presser = CreateThread(nullptr, 0, PressOkOnBox, &seen, 0, nullptr);
    services.ShowMessage("the owner has gone", sorvane::ProgramTitle);
    WaitForSingleObject(presser, INFINITE);
    CloseHandle(presser);
    Check(seen, "a box whose owner has gone is shown all the same");
}

// GDI objects are a limited resource: with none left, the window cannot keep its colours and
// fonts, and must say so rather than go on with the old ones.
void CheckOutOfGdiObjects()
{
    sorvane::Win32Screens screens;
    sorvane::Form1& form = FormOf(screens);
    // Far more than the system's per-process limit, so that the loop ends by running out.
    constexpr int MostBrushes = 1 << 20;
    std::vector<HBRUSH> brushes;
    while (brushes.size() < MostBrushes) {
        HBRUSH brush = CreateSolidBrush(sorvane::Rgb(1, 2, 3));
        if (!brush)
            break;
        brushes.push_back(brush);
    }
    std::printf("GDI objects ran out after %zu brushes\n", brushes.size());
    Check(brushes.size() < MostBrushes, "GDI objects run out");
    auto fails = [&](auto&& call) {
        try {
            call();
        } catch (const sorvane::RunTimeError& error) {
            return std::string(error.what()).find("cannot create") != std::string::npos;
        }
        return false;
    };
    Check(fails([&] { form.SetBackColor(sorvane::Rgb(0, 128, 0)); }), "no brush left is a run-time error");
    Check(fails([&] { form.SetFontSize(7.5f); }), "no font left is a run-time error");
    for (HBRUSH brush : brushes)
        DeleteObject(brush);
    Check(!fails([&] { form.SetBackColor(sorvane::Rgb(0, 128, 0)); }) &&
              !fails([&] { form.SetFontSize(7.5f); }),
          "with objects free again, both work");
}

} // namespace

int main(int argc, char** argv)
{
    std::string pictures;
    bool dialog_only = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--screen") == 0) {
            // The screens' size as Wine reports it to a program that sees device pixels.
            SetProcessDPIAware();
            std::printf("%dx%d\n", GetSystemMetrics(SM_CXVIRTUALSCREEN),
                        GetSystemMetrics(SM_CYVIRTUALSCREEN));
            return 0;
        }
        if (i + 1 < argc && std::strcmp(argv[i], "--monitors") == 0) {
            // The monitors as the system lists them and the rain's windows over them, alone.
            checks::RunMonitorChecks(argv[i + 1], i + 2 < argc && std::strcmp(argv[i + 2], "--span") == 0);
            return checks::failures == 0 ? 0 : 1;
        }
        if (std::strcmp(argv[i], "--dialog") == 0) {
            dialog_only = true;
        } else if (i + 1 < argc && std::strcmp(argv[i], "--dpi") == 0) {
            desktop_scale = std::atof(argv[++i]) / 96.0;
        } else if (i + 1 < argc && std::strcmp(argv[i], "--pictures") == 0) {
            pictures = argv[++i];
        } else {
            std::printf("usage: win32_checks [--dpi N] [--pictures DIR] [--dialog] | --screen | --monitors "
                        "LIST [--span]\n");
            return 2;
        }
    }
    if (dialog_only) {
        checks::RunDialogChecks(desktop_scale * 96.0, checks::DialogChecks::Shown);
        return checks::failures == 0 ? 0 : 1;
    }
    HINSTANCE instance = GetModuleHandleA(nullptr);
    checks::RunPlainChecks();
    CheckDesktopScale(instance);
    CheckScaledDrawing();
    CheckFullScreenForm();
    CheckEndings();
    CheckPreviewForm(instance);
    CheckPreviewMessage(instance);
    checks::RunPowerChecks(instance);
    CheckFailuresReported();
    CheckBoxWithoutItsOwner();
    CheckOutOfGdiObjects();
    checks::RunSettingsChecks(desktop_scale * 96.0);
    if (!pictures.empty())
        checks::RunPictureChecks(pictures);
    std::printf("%s\n", checks::failures == 0 ? "all checks passed" : "some checks failed");
    return checks::failures == 0 ? 0 : 1;
}
