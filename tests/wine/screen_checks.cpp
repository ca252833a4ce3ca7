// The screen checks, run by win32_checks: the rain in the real window while the console's display
// goes off, dims and comes back, told by the system's own notification as the window would hear it;
// and the windows over the monitors the system lists.
#include "ScreenChecks.h"

#include "Checks.h"
#include "app/Main.h"
#include "common/Ending.h"
#include "depth/DepthMap.h"
#include "depth/SampleImages.h"
#include "platform/platform.h"
#include "platform/win32/Monitors.h"
#include "platform/win32/WideText.h"
#include "platform/win32/Win32Form.h"
#include "platform/win32/Win32Services.h"
#include "rain/Rain.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace checks {

namespace {

constexpr GUID ConsoleDisplayState = {
    0x6fe69556, 0x704a, 0x47a0, {0x8f, 0x24, 0xc2, 0x8d, 0x93, 0x6f, 0xda, 0x47}};
// Another setting's GUID (GUID_ACDC_POWER_SOURCE), whose data must not be taken for the display's.
constexpr GUID PowerSource = {0x5d3e9a59, 0xe9d5, 0x4b00, {0xa6, 0xbd, 0xff, 0x34, 0xff, 0x51, 0x65, 0x48}};

// Counts what the rain draws through the real window, from outside it.
class CountingForm : public sorvane::Form1 {
  public:
    explicit CountingForm(sorvane::Win32Form& form) : form_(form) {}
    std::atomic<long> texts{0};

    void Show() override { form_.Show(); }
    void Maximize() override { form_.Maximize(); }
    float Width() const override { return form_.Width(); }
    float Height() const override { return form_.Height(); }
    void SetForeColor(sorvane::Colour colour) override { form_.SetForeColor(colour); }
    void SetFontSize(float points) override { form_.SetFontSize(points); }
    void SetBackColor(sorvane::Colour colour) override { form_.SetBackColor(colour); }
    bool SetBkMode(int mode) override { return form_.SetBkMode(mode); }
    bool TextOutA(int x, int y, std::string_view text) override
    {
        ++texts;
        return form_.TextOutA(x, y, text);
    }
    void DoEvents() override { form_.DoEvents(); }

  private:
    sorvane::Win32Form& form_;
};

class FrameCounter : public sorvane::RainObserver {
  public:
    std::atomic<long> frames{0};
    void ImageLoaded(const std::string&, const sorvane::DepthMap&) override {}
    void FrameStarted(long) override { ++frames; }
    void GlyphStamped(int, int, int, int, sorvane::Colour, float, int) override {}
    void EraserStamped(int, int, int, int, float) override {}
    void Flashed(sorvane::Colour) override {}
    void FlashWithheld(sorvane::Colour) override {}
};

// What the system sends a window registered for the setting: the GUID, the data's length, the data.
struct PowerSetting {
    GUID guid;
    DWORD length;
    DWORD state;
};

bool Tell(HWND window, const GUID& guid, DWORD state)
{
    PowerSetting setting{guid, sizeof(DWORD), state};
    DWORD_PTR answer = 0;
    return SendMessageTimeoutW(window, WM_POWERBROADCAST, PBT_POWERSETTINGCHANGE,
                               reinterpret_cast<LPARAM>(&setting), SMTO_NORMAL, 5000, &answer) != 0;
}

// The CPU time a thread has used, in milliseconds.
double CpuMilliseconds(HANDLE thread)
{
    FILETIME created, ended, kernel, user;
    if (!GetThreadTimes(thread, &created, &ended, &kernel, &user))
        return -1;
    const auto count = [](const FILETIME& time) {
        return (static_cast<unsigned long long>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
    };
    return static_cast<double>(count(kernel) + count(user)) / 10000.0;
}

// True once the count is above the mark, looked at every 10 ms for up to the time.
bool WaitAbove(const std::atomic<long>& count, long mark, DWORD milliseconds)
{
    const ULONGLONG until = GetTickCount64() + milliseconds;
    while (count <= mark) {
        if (GetTickCount64() > until)
            return false;
        Sleep(10);
    }
    return true;
}

// What the thread beside the rain saw, step by step.
struct PowerRun {
    HWND window = nullptr;
    HANDLE rain_thread = nullptr;
    CountingForm* form = nullptr;
    FrameCounter* counter = nullptr;

    bool started = false, told = true, answered_while_off = false, resumed_dimmed = false, resumed_on = false;
    long frames_off = 0, frames_later = 0, texts_off = 0, texts_later = 0, frames_off_again = 0,
         frames_other_setting = 0;
    double cpu_off = 0, cpu_later = 0;
};

DWORD WINAPI DrivePower(void* data)
{
    auto& run = *static_cast<PowerRun*>(data);
    run.started = WaitAbove(run.counter->frames, 30, 20000);
    if (run.started) {
        run.told = Tell(run.window, ConsoleDisplayState, 0) && run.told;
        run.frames_off = run.counter->frames;
        run.texts_off = run.form->texts;
        run.cpu_off = CpuMilliseconds(run.rain_thread);
        DWORD_PTR answer = 0;
        run.answered_while_off =
            SendMessageTimeoutW(run.window, WM_NULL, 0, 0, SMTO_NORMAL, 2000, &answer) != 0;
        // How long nothing may be drawn: an absence is seen only over a while.
        Sleep(1000);
        run.frames_later = run.counter->frames;
        run.texts_later = run.form->texts;
        run.cpu_later = CpuMilliseconds(run.rain_thread);

        run.told = Tell(run.window, ConsoleDisplayState, 2) && run.told;
        run.resumed_dimmed = WaitAbove(run.counter->frames, run.frames_later + 20, 10000);

        run.told = Tell(run.window, ConsoleDisplayState, 0) && run.told;
        run.frames_off_again = run.counter->frames;
        run.told = Tell(run.window, PowerSource, 1) && run.told;
        Sleep(300);
        run.frames_other_setting = run.counter->frames;
        run.told = Tell(run.window, ConsoleDisplayState, 1) && run.told;
        run.resumed_on = WaitAbove(run.counter->frames, run.frames_other_setting + 20, 10000);
    }
    PostMessageW(run.window, WM_LBUTTONDOWN, 0, 0);
    return 0;
}

std::string SampleFolder()
{
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    const std::string folder =
        sorvane::Narrow(temp) + "sorvane-power-" + std::to_string(GetCurrentProcessId());
    sorvane::WriteSampleImages(folder);
    return folder;
}

void CheckDisplayPower()
{
    const std::string folder = SampleFolder();
    sorvane::Win32Services services;
    sorvane::Win32Form window;
    CountingForm form(window);
    FrameCounter counter;
    PowerRun run;
    run.window = reinterpret_cast<HWND>(window.Window());
    run.form = &form;
    run.counter = &counter;
    DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &run.rain_thread, 0, FALSE,
                    DUPLICATE_SAME_ACCESS);
    HANDLE driver = CreateThread(nullptr, 0, DrivePower, &run, 0, nullptr);
    sorvane::RunOptions options;
    options.observer = &counter;
    const int code = sorvane::RunProgram(form, services, folder, options);
    WaitForSingleObject(driver, INFINITE);
    CloseHandle(driver);
    CloseHandle(run.rain_thread);
    for (const sorvane::SampleImage& sample : sorvane::MakeSampleImages())
        DeleteFileW(sorvane::Widen(folder + "\\" + sample.name).c_str());
    RemoveDirectoryW(sorvane::Widen(folder).c_str());

    std::printf(
        "display power: %ld frames when it went off, %ld a second later (%ld and %ld texts), %.1f ms of "
        "the rain's CPU in that second (%.1f ms before it)\n",
        run.frames_off, run.frames_later, run.texts_off, run.texts_later, run.cpu_later - run.cpu_off,
        run.cpu_off);
    Check(run.started && run.told, "the rain started and heard every notification");
    Check(run.frames_later == run.frames_off && run.texts_later == run.texts_off,
          "the display off: no frame started, no text drawn");
    Check(run.answered_while_off, "the display off: the window still answers its messages");
    Check(run.cpu_off >= 0 && run.cpu_later - run.cpu_off < 20,
          "the display off: the rain's thread waits at no cost (" +
              std::to_string(run.cpu_later - run.cpu_off) + " ms of CPU in a second)");
    Check(run.resumed_dimmed, "the display dimmed: the rain goes on");
    Check(run.frames_other_setting == run.frames_off_again,
          "another setting's notice does not take the display back on");
    Check(run.resumed_on, "the display on again: the rain goes on");
    Check(code == sorvane::ExitClean, "the click ends the run cleanly, exit code " + std::to_string(code));
}

// A preview follows its host, not the display: told the display is off, it goes on.
struct PreviewGuard {
    HWND window;
    HANDLE done;
};

DWORD WINAPI WakePreview(void* data)
{
    auto* guard = static_cast<PreviewGuard*>(data);
    // A preview that wrongly waited is woken, so that the checks go on and say so.
    if (WaitForSingleObject(guard->done, 3000) == WAIT_TIMEOUT)
        Tell(guard->window, ConsoleDisplayState, 1);
    return 0;
}

void CheckPreviewIgnoresPower(HINSTANCE instance)
{
    HWND host = CreateWindowExA(0, "STATIC", "host", WS_POPUP | WS_VISIBLE, 50, 60, 200, 150, nullptr,
                                nullptr, instance, nullptr);
    sorvane::Win32Form preview(reinterpret_cast<std::uintptr_t>(host));
    preview.Show();
    PreviewGuard guard{reinterpret_cast<HWND>(preview.Window()), CreateEventW(nullptr, TRUE, FALSE, nullptr)};
    Tell(guard.window, ConsoleDisplayState, 0);
    HANDLE waker = CreateThread(nullptr, 0, WakePreview, &guard, 0, nullptr);
    const ULONGLONG start = GetTickCount64();
    preview.DoEvents();
    const ULONGLONG took = GetTickCount64() - start;
    SetEvent(guard.done);
    WaitForSingleObject(waker, INFINITE);
    CloseHandle(waker);
    CloseHandle(guard.done);
    DestroyWindow(host);
    Check(took < 1000, "a preview told that the display is off goes on, as its host does (" +
                           std::to_string(took) + " ms)");
}

std::string Describe(const sorvane::Rect& rect)
{
    std::string text = std::to_string(rect.width);
    text += 'x';
    text += std::to_string(rect.height);
    for (int place : {rect.x, rect.y}) {
        if (place >= 0)
            text += '+';
        text += std::to_string(place);
    }
    return text;
}

std::string Joined(const std::vector<std::string>& parts)
{
    std::string text;
    for (const std::string& part : parts) {
        if (!text.empty())
            text += ',';
        text += part;
    }
    return text;
}

// The full-screen windows of this process.
std::vector<sorvane::Rect> RainWindows()
{
    std::vector<sorvane::Rect> found;
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND window, LPARAM data) -> BOOL {
            wchar_t kind[64] = {};
            GetClassNameW(window, kind, 64);
            RECT place{};
            if (lstrcmpW(kind, L"SorvaneRain") == 0 && IsWindowVisible(window) &&
                GetWindowRect(window, &place))
                reinterpret_cast<std::vector<sorvane::Rect>*>(data)->push_back(
                    sorvane::Rect{place.left, place.top, place.right - place.left, place.bottom - place.top});
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
}

} // namespace

void RunPowerChecks(HINSTANCE instance)
{
    CheckDisplayPower();
    CheckPreviewIgnoresPower(instance);
}

void RunMonitorChecks(const std::string& expected)
{
    const std::vector<sorvane::MonitorInfo> monitors = sorvane::EnumerateMonitors();
    std::vector<std::string> listed;
    for (const sorvane::MonitorInfo& monitor : monitors)
        listed.push_back(Describe(monitor.bounds) + (monitor.primary ? "*" : ""));
    const std::string seen = Joined(listed);
    std::printf("monitors: %s at %g dpi\n", seen.c_str(), monitors.empty() ? 0.0 : monitors.front().dpi);
    Check(seen == expected, "the monitors listed are " + seen + ", not " + expected);

    sorvane::Win32Form form;
    form.Show();
    form.Maximize();
    form.DoEvents();
    // In the order of their places: the system lists windows top of the stack first. One window a
    // monitor, each the monitor's whole rectangle.
    std::vector<sorvane::Rect> windows = RainWindows(), wanted;
    for (const sorvane::MonitorInfo& monitor : monitors)
        wanted.push_back(monitor.bounds);
    const auto by_place = [](const sorvane::Rect& a, const sorvane::Rect& b) {
        return a.y != b.y ? a.y < b.y : a.x < b.x;
    };
    std::sort(windows.begin(), windows.end(), by_place);
    std::sort(wanted.begin(), wanted.end(), by_place);
    std::vector<std::string> places, planned;
    for (const sorvane::Rect& window : windows)
        places.push_back(Describe(window));
    for (const sorvane::Rect& monitor : wanted)
        planned.push_back(Describe(monitor));
    const std::string covered = Joined(places), expected_windows = Joined(planned);
    std::printf("rain windows: %s\n", covered.c_str());
    Check(covered == expected_windows,
          "a rain window over each monitor: " + covered + ", not " + expected_windows);
    const sorvane::Rect screen = sorvane::VirtualScreenOf(monitors);
    Check(form.Width() ==
              static_cast<float>(form.DisplayDensity().Logical(screen.width) * sorvane::TwipsPerPixel),
          "the rain is laid out over the virtual screen, " + Describe(screen));
}

} // namespace checks
