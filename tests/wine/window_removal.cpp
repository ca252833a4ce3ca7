// Measures how a full-screen window can be taken away under Wine: puts a green topmost popup over
// an area, shown without activation as the saver shows a second monitor's window, and once GO_FILE
// exists takes it away in the way named, printing how long the call took; it then stays until
// END_FILE exists (or a minute has gone), so that a window left in place goes with the process.
// Ways: destroy (DestroyWindow), hide (ShowWindow SW_HIDE), swphide (SetWindowPos SWP_HIDEWINDOW),
// tiny (SetWindowPos to 1 x 1 at the origin, on the primary monitor), empty (SetWindowPos to 0 x 0
// there), offscreen (SetWindowPos far outside every monitor), emptythendestroy (0 x 0, then
// DestroyWindow).
// Usage: window_removal WAY X Y WIDTH HEIGHT GO_FILE END_FILE
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr UINT LookMilliseconds = 5;
constexpr ULONGLONG LongestMilliseconds = 60 * 1000;

const char* way = nullptr;
const char* go_file = nullptr;
const char* end_file = nullptr;
int area_x = 0, area_y = 0;
bool removed = false;
ULONGLONG opened_at = 0;

bool Exists(const char* path) { return GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES; }

double Milliseconds(const LARGE_INTEGER& from, const LARGE_INTEGER& to)
{
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    return 1000.0 * static_cast<double>(to.QuadPart - from.QuadPart) /
           static_cast<double>(frequency.QuadPart);
}

// False for a way this program does not know.
bool TakeAway(HWND window)
{
    constexpr UINT Quiet = SWP_NOACTIVATE | SWP_NOZORDER | SWP_NOOWNERZORDER;
    if (std::strcmp(way, "destroy") == 0)
        DestroyWindow(window);
    else if (std::strcmp(way, "hide") == 0)
        ShowWindow(window, SW_HIDE);
    else if (std::strcmp(way, "swphide") == 0)
        SetWindowPos(window, nullptr, 0, 0, 0, 0, Quiet | SWP_NOMOVE | SWP_NOSIZE | SWP_HIDEWINDOW);
    else if (std::strcmp(way, "tiny") == 0)
        SetWindowPos(window, nullptr, 0, 0, 1, 1, Quiet);
    else if (std::strcmp(way, "empty") == 0)
        SetWindowPos(window, nullptr, 0, 0, 0, 0, Quiet);
    else if (std::strcmp(way, "offscreen") == 0)
        SetWindowPos(window, nullptr, -30000, -30000, 0, 0, Quiet | SWP_NOSIZE);
    else if (std::strcmp(way, "emptythendestroy") == 0) {
        SetWindowPos(window, nullptr, 0, 0, 0, 0, Quiet);
        DestroyWindow(window);
    } else
        return false;
    return true;
}

LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    switch (message) {
    case WM_TIMER:
        if (!removed && Exists(go_file)) {
            removed = true;
            LARGE_INTEGER before, after;
            QueryPerformanceCounter(&before);
            const bool known = TakeAway(window);
            QueryPerformanceCounter(&after);
            if (!known) {
                std::fprintf(stderr, "window_removal: no way called %s\n", way);
                PostQuitMessage(2);
                return 0;
            }
            std::printf("%s: the call took %.0f ms\n", way, Milliseconds(before, after));
            std::fflush(stdout);
            // A destroyed window took its timer with it.
            if (!IsWindow(window))
                SetTimer(nullptr, 0, LookMilliseconds, nullptr);
        }
        if (Exists(end_file) || GetTickCount64() - opened_at > LongestMilliseconds)
            PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProcA(window, message, wparam, lparam);
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 8) {
        std::fprintf(stderr, "usage: window_removal WAY X Y WIDTH HEIGHT GO_FILE END_FILE\n");
        return 2;
    }
    way = argv[1];
    area_x = std::atoi(argv[2]);
    area_y = std::atoi(argv[3]);
    const int width = std::atoi(argv[4]), height = std::atoi(argv[5]);
    go_file = argv[6];
    end_file = argv[7];

    HINSTANCE instance = GetModuleHandleA(nullptr);
    WNDCLASSEXA window_class{};
    window_class.cbSize = sizeof window_class;
    window_class.lpfnWndProc = Procedure;
    window_class.hInstance = instance;
    window_class.hbrBackground = CreateSolidBrush(RGB(0, 255, 0));
    window_class.lpszClassName = "WindowRemoval";
    if (!RegisterClassExA(&window_class))
        return 1;
    // As the saver makes the window of a monitor that is not the primary one.
    HWND window =
        CreateWindowExA(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, "WindowRemoval", "WindowRemoval", WS_POPUP, area_x,
                        area_y, width, height, nullptr, nullptr, instance, nullptr);
    if (!window)
        return 1;
    ShowWindow(window, SW_SHOWNOACTIVATE);
    SetWindowPos(window, HWND_TOPMOST, area_x, area_y, width, height, SWP_SHOWWINDOW | SWP_NOACTIVATE);
    UpdateWindow(window);
    opened_at = GetTickCount64();
    SetTimer(window, 1, LookMilliseconds, nullptr);
    std::printf("shown\n");
    std::fflush(stdout);

    MSG message;
    while (GetMessageA(&message, nullptr, 0, 0) > 0) {
        // The thread's timer, once the window has gone, comes with no window.
        if (message.message == WM_TIMER && !message.hwnd)
            Procedure(nullptr, WM_TIMER, 0, 0);
        else
            DispatchMessageA(&message);
    }
    return static_cast<int>(message.wParam);
}
