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
#include "platform/win32/Win32Screens.h"
#include "platform/win32/Win32Services.h"
#include "rain/Rain.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace checks {

namespace {

constexpr float Twips = sorvane::TwipsPerPixel;
float Twipped(int pixels) { return static_cast<float>(pixels) * Twips; }

constexpr GUID ConsoleDisplayState = {
    0x6fe69556, 0x704a, 0x47a0, {0x8f, 0x24, 0xc2, 0x8d, 0x93, 0x6f, 0xda, 0x47}};
// Another setting's GUID (GUID_ACDC_POWER_SOURCE), whose data must not be taken for the display's.
constexpr GUID PowerSource = {0x5d3e9a59, 0xe9d5, 0x4b00, {0xa6, 0xbd, 0xff, 0x34, 0xff, 0x51, 0x65, 0x48}};

class FrameCounter : public sorvane::RainObserver {
  public:
    std::atomic<long> frames{0};
    std::atomic<long> stamps{0};
    std::atomic<long> last_frame{0};  // the number the rain gave its last frame
    std::atomic<long> first_after{0}; // the first frame's number once `mark` was set
    std::atomic<bool> mark{false};
    void ImageLoaded(const std::string&, const sorvane::DepthMap&) override {}
    void FrameStarted(long frame) override
    {
        ++frames;
        last_frame = frame;
        long none = 0;
        if (mark)
            first_after.compare_exchange_strong(none, frame);
    }
    void GlyphStamped(int, int, int, int, sorvane::Colour, float, int) override { ++stamps; }
    void EraserStamped(int, int, int, int, float) override { ++stamps; }
    void Flashed(sorvane::Colour) override {}
    void FlashWithheld(sorvane::Colour) override {}
};

// Monitors of the checks' own over the real screen, so that the windows' places, densities and
// rains can be staged as Wine cannot: its monitors all have one dpi. The list is switched from
// another thread while the rain runs.
class StagedMonitors {
  public:
    explicit StagedMonitors(std::vector<std::vector<sorvane::MonitorInfo>> stages)
        : stages_(std::move(stages))
    {
    }
    void Go(std::size_t stage) { stage_ = stage; }
    sorvane::Win32Screens::MonitorSource Source()
    {
        return [this] { return stages_[stage_]; };
    }

  private:
    std::vector<std::vector<sorvane::MonitorInfo>> stages_;
    std::atomic<std::size_t> stage_{0};
};

sorvane::MonitorInfo Staged(const char* name, sorvane::Rect bounds, double dpi, bool primary = false)
{
    return sorvane::MonitorInfo{bounds, bounds, dpi, primary, name};
}

// The primary screen's two halves, the right one at twice the density.
std::vector<sorvane::MonitorInfo> TwoHalves(double right_dpi = 192)
{
    const int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
    return {Staged("LEFT", {0, 0, width / 2, height}, 96, true),
            Staged("RIGHT", {width / 2, 0, width - width / 2, height}, right_dpi)};
}

// The rain's windows of a thread that are shown, by their places; safe from another thread.
std::vector<sorvane::Rect> ShownRainWindows(DWORD thread)
{
    std::vector<sorvane::Rect> found;
    EnumThreadWindows(
        thread,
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
        run.texts_off = run.counter->stamps;
        run.cpu_off = CpuMilliseconds(run.rain_thread);
        DWORD_PTR answer = 0;
        run.answered_while_off =
            SendMessageTimeoutW(run.window, WM_NULL, 0, 0, SMTO_NORMAL, 2000, &answer) != 0;
        // How long nothing may be drawn: an absence is seen only over a while.
        Sleep(1000);
        run.frames_later = run.counter->frames;
        run.texts_later = run.counter->stamps;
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

void RemoveSamples(const std::string& folder)
{
    for (const sorvane::SampleImage& sample : sorvane::MakeSampleImages())
        DeleteFileW(sorvane::Widen(folder + "\\" + sample.name).c_str());
    RemoveDirectoryW(sorvane::Widen(folder).c_str());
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

// With two windows, as on two monitors: the notice reaches the saver's hidden window, and stops
// both rains.
void CheckDisplayPower()
{
    const std::string folder = SampleFolder();
    sorvane::Win32Services services;
    StagedMonitors monitors({TwoHalves()});
    sorvane::Win32Screens screens(sorvane::Spread::PerMonitor, std::nullopt, monitors.Source());
    FrameCounter counter;
    PowerRun run;
    run.window = reinterpret_cast<HWND>(screens.NoticeWindow());
    run.counter = &counter;
    DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &run.rain_thread, 0, FALSE,
                    DUPLICATE_SAME_ACCESS);
    HANDLE driver = CreateThread(nullptr, 0, DrivePower, &run, 0, nullptr);
    sorvane::RunOptions options;
    options.observer = &counter;
    const int code = sorvane::RunProgram(
        screens, services, sorvane::PictureSettings{folder, {}, sorvane::PictureKinds::DepthBitmaps},
        options);
    WaitForSingleObject(driver, INFINITE);
    CloseHandle(driver);
    CloseHandle(run.rain_thread);
    RemoveSamples(folder);

    std::printf(
        "display power: %ld frames when it went off, %ld a second later (%ld and %ld stamps), %.1f ms of "
        "the rain's CPU in that second (%.1f ms before it)\n",
        run.frames_off, run.frames_later, run.texts_off, run.texts_later, run.cpu_later - run.cpu_off,
        run.cpu_off);
    Check(run.started && run.told, "the rain started and heard every notification");
    Check(run.frames_later == run.frames_off && run.texts_later == run.texts_off,
          "the display off: no frame started, nothing drawn on either window");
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

// The green pixels' box in a window's own DC, over an area given in that DC's coordinates.
struct GreenBox {
    int count = 0, left = INT_MAX, top = INT_MAX, bottom = -1;
};

GreenBox FindGreen(HDC dc, int left, int top, int width, int height)
{
    GreenBox box;
    for (int y = top; y < top + height; ++y)
        for (int x = left; x < left + width; ++x)
            if (GetPixel(dc, x, y) == sorvane::Rgb(0, 255, 0)) {
                ++box.count;
                box.left = std::min(box.left, x);
                box.top = std::min(box.top, y);
                box.bottom = std::max(box.bottom, y + 1);
            }
    return box;
}

// A glyph drawn at a rain's logical place, as it lands in one window: its place in that window's
// pixels (from the window's corner), and how tall.
struct Landing {
    int x = -1, y = -1, height = 0, count = 0;
};

Landing DrawAndFind(sorvane::Form1& form, const sorvane::Win32Screens::PaneView& pane, int x, int y)
{
    HWND window = reinterpret_cast<HWND>(pane.window);
    HDC dc = GetDC(window); // the window's own DC, its origin at the rain's corner
    form.SetBackColor(0);
    form.SetBkMode(sorvane::Transparent);
    form.SetFontSize(8.0f);
    form.SetForeColor(sorvane::Rgb(0, 255, 0));
    form.TextOutA(x, y, "|");
    const GreenBox box = FindGreen(dc, pane.place.origin_x, pane.place.origin_y, 120, 120);
    ReleaseDC(window, dc);
    if (box.count == 0)
        return {};
    return Landing{box.left - pane.place.origin_x, box.top - pane.place.origin_y, box.bottom - box.top,
                   box.count};
}

std::string Describe(const Landing& landing)
{
    return std::to_string(landing.count) + " pixels at " + std::to_string(landing.x) + "," +
           std::to_string(landing.y) + ", " + std::to_string(landing.height) + " tall";
}

// Two staged monitors, the right at 200 %: each window over its monitor, each rain laid out to its
// monitor at its density, and spanned one rain whose right part is drawn at 2x from where it starts.
void CheckMixedDensities()
{
    const std::vector<sorvane::MonitorInfo> halves = TwoHalves();
    const sorvane::Rect left = halves[0].bounds, right = halves[1].bounds;
    StagedMonitors monitors({halves, TwoHalves(96)});
    Landing at_1, at_2;
    {
        sorvane::Win32Screens screens(sorvane::Spread::PerMonitor, std::nullopt, monitors.Source());
        screens.Show();
        screens.DoEvents();
        const auto rains = screens.Screens();
        const auto panes = screens.Panes();
        Check(rains.size() == 2 && panes.size() == 2, "a rain and a window on each of two monitors");
        if (rains.size() == 2 && panes.size() == 2) {
            Check(rains[0].form->Width() == Twipped(left.width) &&
                      rains[0].form->Height() == Twipped(left.height) &&
                      rains[1].form->Width() == Twipped(right.width / 2) &&
                      rains[1].form->Height() == Twipped(right.height / 2),
                  "each rain laid out to its monitor over its density: " +
                      std::to_string(rains[1].form->Width() / Twips) + " wide at 200 %");
            const auto shown = ShownRainWindows(GetCurrentThreadId());
            Check(shown.size() == 2 && std::find(shown.begin(), shown.end(), left) != shown.end() &&
                      std::find(shown.begin(), shown.end(), right) != shown.end(),
                  "a window over each monitor");
            at_1 = DrawAndFind(*rains[0].form, panes[0], 11, 7);
            at_2 = DrawAndFind(*rains[1].form, panes[1], 11, 7);
            std::printf("per monitor: a glyph at 11,7: %s at 100 %%, %s at 200 %%\n", Describe(at_1).c_str(),
                        Describe(at_2).c_str());
            Check(at_1.count > 0 && at_1.x >= 11 && at_1.x <= 14 && at_1.y >= 7 && at_1.y <= 11,
                  "at 100 % the glyph lands at its place: " + Describe(at_1));
            Check(at_2.count > 0 && at_2.x >= 22 && at_2.x <= 28 && at_2.y >= 14 && at_2.y <= 22 &&
                      std::abs(at_2.height - 2 * at_1.height) <= 2,
                  "at 200 % the glyph lands at twice its place, twice as tall: " + Describe(at_2));

            // The right monitor set to 100 %, as WM_DPICHANGED tells: its rain, in the same window, is
            // laid out again to it at once, and drawn at 1x.
            monitors.Go(1);
            PostMessageW(reinterpret_cast<HWND>(screens.NoticeWindow()), WM_DPICHANGED, MAKEWPARAM(96, 96),
                         0);
            screens.DoEvents();
            const auto rescaled = screens.Screens();
            const auto moved = screens.Panes();
            Check(rescaled.size() == 2 && moved.size() == 2 && rescaled[1].id == rains[1].id &&
                      rescaled[1].form->Width() == Twipped(right.width) &&
                      moved[1].window == panes[1].window && moved[1].place.density.Scale() == 1.0,
                  "a monitor set to 100 % keeps its window and rain, laid out again at its new density");
            if (rescaled.size() == 2 && moved.size() == 2) {
                const Landing at_100 = DrawAndFind(*rescaled[1].form, moved[1], 11, 7);
                Check(at_100.count > 0 && at_100.x == at_1.x && at_100.y == at_1.y &&
                          at_100.height == at_1.height,
                      "set to 100 %, the monitor draws the glyph as the 100 % one does: " + Describe(at_100));
            }
            monitors.Go(0);
        }
    }
    {
        sorvane::Win32Screens screens(sorvane::Spread::Span, std::nullopt, monitors.Source());
        screens.Show();
        screens.DoEvents();
        const auto rains = screens.Screens();
        const auto panes = screens.Panes();
        Check(rains.size() == 1 && panes.size() == 2, "spanned: one rain over two windows");
        if (rains.size() == 1 && panes.size() == 2) {
            const int span_width = left.width + right.width / 2;
            Check(rains[0].form->Width() == Twipped(span_width),
                  "spanned: the rain is as wide as both monitors' logical widths: " +
                      std::to_string(rains[0].form->Width() / Twips));
            Check(panes[1].place.origin_x == 2 * left.width,
                  "spanned: the right window starts where its part of the rain does, at its density: " +
                      std::to_string(panes[1].place.origin_x));
            // Just past the left monitor's edge: on the right one, 8 logical pixels in, at 2x.
            const Landing spanned = DrawAndFind(*rains[0].form, panes[1], left.width + 8, 7);
            std::printf("spanned: a glyph at %d,7 lands on the right monitor: %s\n", left.width + 8,
                        Describe(spanned).c_str());
            Check(spanned.count > 0 && spanned.x >= 16 && spanned.x <= 22 && spanned.y >= 14 &&
                      spanned.y <= 22 && std::abs(spanned.height - at_2.height) <= 1,
                  "spanned: the right monitor draws its part at its own density: " + Describe(spanned));
        }
    }
}

// What the thread beside the rain saw while the staged monitors changed.
struct FollowRun {
    StagedMonitors* monitors = nullptr;
    HWND notices = nullptr;
    DWORD rain_thread_id = 0;
    HANDLE rain_thread = nullptr;
    FrameCounter* counter = nullptr;
    std::vector<sorvane::MonitorInfo> two;

    bool started = false, one_left = false, none_left = false, back = false, back_on_both = false;
    long frames_gone = 0, frames_later = 0, stamps_gone = 0, stamps_later = 0, last_before = 0,
         first_after = 0;
    double cpu_gone = 0, cpu_later = 0;
    std::vector<sorvane::Rect> one_window;
};

// True once the rain thread's shown windows are those, looked at every 10 ms for up to 3 s.
bool WaitWindows(DWORD thread, std::vector<sorvane::Rect> wanted, std::vector<sorvane::Rect>* seen = nullptr)
{
    const auto by_place = [](const sorvane::Rect& a, const sorvane::Rect& b) {
        return a.y != b.y ? a.y < b.y : a.x < b.x;
    };
    std::sort(wanted.begin(), wanted.end(), by_place);
    const ULONGLONG until = GetTickCount64() + 3000;
    for (;;) {
        std::vector<sorvane::Rect> shown = ShownRainWindows(thread);
        std::sort(shown.begin(), shown.end(), by_place);
        if (seen)
            *seen = shown;
        if (shown == wanted)
            return true;
        if (GetTickCount64() > until)
            return false;
        Sleep(10);
    }
}

DWORD WINAPI DriveMonitors(void* data)
{
    auto& run = *static_cast<FollowRun*>(data);
    run.started = WaitAbove(run.counter->frames, 30, 20000);
    if (run.started) {
        // The right monitor goes: its window goes, the left one stays. Told as the system tells it.
        run.monitors->Go(1);
        PostMessageW(run.notices, WM_DISPLAYCHANGE, 32, 0);
        run.one_left = WaitWindows(run.rain_thread_id, {run.two[0].bounds}, &run.one_window);
        // Then the last: no window, and no frame. Found by the look twice a second alone.
        run.monitors->Go(2);
        run.none_left = WaitWindows(run.rain_thread_id, {});
        run.frames_gone = run.counter->frames;
        run.stamps_gone = run.counter->stamps;
        run.last_before = run.counter->last_frame;
        run.cpu_gone = CpuMilliseconds(run.rain_thread);
        // How long nothing may be computed: an absence is seen only over a while.
        Sleep(1000);
        run.frames_later = run.counter->frames;
        run.stamps_later = run.counter->stamps;
        run.cpu_later = CpuMilliseconds(run.rain_thread);
        // Both back: the rain goes on where it stood, and the second monitor gets a rain of its own.
        run.counter->mark = true;
        run.monitors->Go(0);
        run.back = WaitAbove(run.counter->frames, run.frames_later + 20, 10000);
        run.first_after = run.counter->first_after;
        run.back_on_both = WaitWindows(run.rain_thread_id, {run.two[0].bounds, run.two[1].bounds});
    }
    PostMessageW(run.notices, WM_LBUTTONDOWN, 0, 0);
    return 0;
}

void CheckFollowsMonitors()
{
    const std::string folder = SampleFolder();
    sorvane::Win32Services services;
    const std::vector<sorvane::MonitorInfo> two = TwoHalves(96);
    StagedMonitors monitors({two, {two[0]}, {}});
    sorvane::Win32Screens screens(sorvane::Spread::PerMonitor, std::nullopt, monitors.Source());
    FrameCounter counter;
    FollowRun run;
    run.monitors = &monitors;
    run.notices = reinterpret_cast<HWND>(screens.NoticeWindow());
    run.rain_thread_id = GetCurrentThreadId();
    run.counter = &counter;
    run.two = two;
    DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &run.rain_thread, 0, FALSE,
                    DUPLICATE_SAME_ACCESS);
    HANDLE driver = CreateThread(nullptr, 0, DriveMonitors, &run, 0, nullptr);
    sorvane::RunOptions options;
    options.observer = &counter;
    const int code = sorvane::RunProgram(
        screens, services, sorvane::PictureSettings{folder, {}, sorvane::PictureKinds::DepthBitmaps},
        options);
    WaitForSingleObject(driver, INFINITE);
    CloseHandle(driver);
    CloseHandle(run.rain_thread);
    RemoveSamples(folder);

    std::printf(
        "no monitor: %ld frames when the last went, %ld a second later, %.1f ms of CPU in that second; "
        "back at frame %ld after frame %ld\n",
        run.frames_gone, run.frames_later, run.cpu_later - run.cpu_gone, run.first_after, run.last_before);
    Check(run.started, "the rain started on two monitors");
    Check(
        run.one_left, "a monitor gone takes its window, the other stays: " + [&] {
            std::string shown;
            for (const sorvane::Rect& rect : run.one_window)
                shown += Describe(rect) + " ";
            return shown;
        }());
    Check(run.none_left, "with no monitor, no window is shown");
    Check(run.frames_later == run.frames_gone && run.stamps_later == run.stamps_gone,
          "with no monitor, nothing is computed or drawn");
    Check(run.cpu_gone >= 0 && run.cpu_later - run.cpu_gone < 20,
          "with no monitor, the loop waits at no cost (" + std::to_string(run.cpu_later - run.cpu_gone) +
              " ms of CPU in a second)");
    Check(run.back && run.first_after == run.last_before + 1,
          "a monitor back, the rain goes on from where it stood: frame " + std::to_string(run.first_after) +
              " after " + std::to_string(run.last_before));
    Check(run.back_on_both, "both monitors back, a window over each");
    Check(code == sorvane::ExitClean,
          "a click on the hidden window ends the run, exit code " + std::to_string(code));
}

} // namespace

void RunPowerChecks(HINSTANCE instance)
{
    CheckDisplayPower();
    CheckPreviewIgnoresPower(instance);
    CheckMixedDensities();
    CheckFollowsMonitors();
}

void RunMonitorChecks(const std::string& expected, bool span)
{
    const std::vector<sorvane::MonitorInfo> monitors = sorvane::EnumerateMonitors();
    std::vector<std::string> listed;
    for (const sorvane::MonitorInfo& monitor : monitors)
        listed.push_back(Describe(monitor.bounds) + (monitor.primary ? "*" : ""));
    const std::string seen = Joined(listed);
    std::printf("monitors: %s at %g dpi\n", seen.c_str(), monitors.empty() ? 0.0 : monitors.front().dpi);
    Check(seen == expected, "the monitors listed are " + seen + ", not " + expected);

    sorvane::Win32Screens screens(span ? sorvane::Spread::Span : sorvane::Spread::PerMonitor);
    screens.Show();
    screens.DoEvents();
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

    // The rains are those of the plan for the monitors listed: one a monitor, or one over them all.
    const sorvane::RainPlan plan = sorvane::PlanRains(
        monitors, span ? sorvane::Spread::Span : sorvane::Spread::PerMonitor, std::nullopt);
    const std::vector<sorvane::Screen> rains = screens.Screens();
    std::vector<std::string> sizes, planned_sizes;
    for (const sorvane::Screen& rain : rains)
        sizes.push_back(std::to_string(static_cast<int>(rain.form->Width() / Twips)) + "x" +
                        std::to_string(static_cast<int>(rain.form->Height() / Twips)));
    for (const sorvane::PlannedRain& rain : plan.rains)
        planned_sizes.push_back(std::to_string(rain.screen.width) + "x" + std::to_string(rain.screen.height));
    std::printf("rains: %s\n", Joined(sizes).c_str());
    Check(sizes == planned_sizes && rains.size() == (span ? 1u : monitors.size()),
          "the rains' screens are " + Joined(sizes) + ", not " + Joined(planned_sizes));
}

} // namespace checks
