// Stands in for the system's screen-saver preview: opens a plain black window at a given place,
// prints its handle in decimal, starts the saver with "/p HANDLE", closes the window once
// STOP_FILE exists (or after a minute at most) and reports whether the saver then ended, and
// with which exit code. Exits 0 when the saver ended within 5 s of the close, 1 when it did not.
// Words after STOP_FILE are added to the saver's command line, as a user's shortcut might.
// Usage: preview_host SAVER X Y WIDTH HEIGHT STOP_FILE [WORD...]
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// How often the stop file is looked for, and how long the host stays up at most.
constexpr UINT LookMilliseconds = 100;
constexpr DWORD LongestMilliseconds = 60 * 1000;
constexpr DWORD SaverEndMilliseconds = 5 * 1000;

const char* stop_file = nullptr;
DWORD opened_at = 0;

LRESULT CALLBACK HostProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    switch (message) {
    case WM_TIMER:
        if (GetFileAttributesA(stop_file) != INVALID_FILE_ATTRIBUTES ||
            GetTickCount() - opened_at > LongestMilliseconds)
            DestroyWindow(window);
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProcA(window, message, wparam, lparam);
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 7) {
        std::fprintf(stderr, "usage: preview_host SAVER X Y WIDTH HEIGHT STOP_FILE [WORD...]\n");
        return 2;
    }
    int x = std::atoi(argv[2]), y = std::atoi(argv[3]);
    int width = std::atoi(argv[4]), height = std::atoi(argv[5]);
    stop_file = argv[6];

    HINSTANCE instance = GetModuleHandleA(nullptr);
    WNDCLASSEXA window_class{};
    window_class.cbSize = sizeof window_class;
    window_class.lpfnWndProc = HostProcedure;
    window_class.hInstance = instance;
    window_class.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    window_class.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    window_class.lpszClassName = "PreviewHost";
    RegisterClassExA(&window_class);
    // A popup has no frame, so its client area is exactly the rectangle asked for.
    HWND host = CreateWindowExA(0, "PreviewHost", "Preview host", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, x,
                                y, width, height, nullptr, nullptr, instance, nullptr);
    if (!host) {
        std::printf("cannot create the host window\n");
        return 2;
    }
    UpdateWindow(host);
    std::uintptr_t handle = reinterpret_cast<std::uintptr_t>(host);
    std::printf("host window %llu\n", static_cast<unsigned long long>(handle));
    std::fflush(stdout);

    std::string command = std::string("\"") + argv[1] + "\" /p " + std::to_string(handle);
    for (int i = 7; i < argc; ++i)
        command += std::string(" ") + argv[i];
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &process)) {
        std::printf("cannot start %s (error %lu)\n", command.c_str(), GetLastError());
        return 2;
    }
    std::printf("started %s\n", command.c_str());
    std::fflush(stdout);

    opened_at = GetTickCount();
    SetTimer(host, 1, LookMilliseconds, nullptr);
    MSG message;
    while (GetMessageA(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    std::printf("host window closed\n");
    std::fflush(stdout);

    int result = 0;
    if (WaitForSingleObject(process.hProcess, SaverEndMilliseconds) == WAIT_OBJECT_0) {
        DWORD code = 0;
        GetExitCodeProcess(process.hProcess, &code);
        std::printf("saver ended with exit code %lu\n", code);
    } else {
        std::printf("saver still running 5 s after the host window closed\n");
        TerminateProcess(process.hProcess, 3);
        result = 1;
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return result;
}
