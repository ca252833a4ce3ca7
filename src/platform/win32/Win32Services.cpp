// The Win32 services.
#include "platform/win32/Win32Services.h"

#include "common/ClockText.h"
#include "common/Ending.h"
#include "platform/win32/WicDecoder.h"
#include "platform/win32/WideText.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <cstdio>
#include <exception>
#include <vector>

namespace sorvane {

namespace {

// The wide calls, so that names outside the system's code page come through; names are UTF-8.
class FindFileSearch : public DirectorySearch {
  public:
    FindFileSearch(HANDLE handle, const WIN32_FIND_DATAW& first, PictureKinds kinds)
        : handle_(handle), kinds_(kinds), name_(Narrow(first.cFileName)), attributes_(first.dwFileAttributes)
    {
    }
    ~FindFileSearch() override { FindClose(handle_); }
    FindFileSearch(const FindFileSearch&) = delete;
    FindFileSearch& operator=(const FindFileSearch&) = delete;

    std::string_view Name() const override { return name_; }
    bool IsFile() const override { return (attributes_ & FILE_ATTRIBUTE_DIRECTORY) == 0; }
    bool Next() override
    {
        // The search stays on its entry when there is no next one.
        WIN32_FIND_DATAW next;
        std::string name;
        do {
            if (!FindNextFileW(handle_, &next))
                return false;
            name = Narrow(next.cFileName);
        } while (!Takes(name));
        name_ = std::move(name);
        attributes_ = next.dwFileAttributes;
        return true;
    }
    // Pictures of any kind are searched as "*", and their names told apart here.
    bool Takes(std::string_view name) const
    {
        return kinds_ == PictureKinds::DepthBitmaps || IsImageName(name, kinds_);
    }

  private:
    HANDLE handle_;
    PictureKinds kinds_;
    std::string name_;
    DWORD attributes_ = 0;
};

// Work on a thread of the system's own: this tool chain's std::thread has no Windows threads.
class ThreadWork : public BackgroundWork {
  public:
    explicit ThreadWork(std::function<void()> work)
        : work_(std::move(work)), thread_(CreateThread(nullptr, 0, Run, this, 0, nullptr))
    {
    }
    ~ThreadWork() override
    {
        if (thread_) {
            WaitForSingleObject(thread_, INFINITE);
            CloseHandle(thread_);
        }
    }
    ThreadWork(const ThreadWork&) = delete;
    ThreadWork& operator=(const ThreadWork&) = delete;

    bool Started() const { return thread_ != nullptr; }

  private:
    static DWORD WINAPI Run(void* self)
    {
        // Nothing may escape a thread: the work ahead keeps its own failures.
        try {
            static_cast<ThreadWork*>(self)->work_();
        } catch (...) {
        }
        return 0;
    }

    std::function<void()> work_;
    HANDLE thread_;
};

} // namespace

int RunReportingFailures(Services& services, const std::function<int()>& run)
{
    try {
        return run();
    } catch (const std::exception& error) {
        services.ReportRunTimeError(error.what());
    } catch (...) {
        services.ReportRunTimeError("an unknown failure");
    }
    return ExitRunTimeError;
}

std::string FolderOfModulePath(std::string_view path)
{
    std::size_t slash = path.find_last_of("\\/");
    if (slash == std::string_view::npos)
        return ".";
    std::string_view folder = path.substr(0, slash);
    if (folder.empty() || (folder.size() == 2 && folder[1] == ':'))
        return std::string(path.substr(0, slash + 1));
    return std::string(folder);
}

std::string Win32Services::ExecutableFolder()
{
    // A path longer than MAX_PATH is cut short without an error; grow until it fits.
    std::vector<wchar_t> path(MAX_PATH);
    for (;;) {
        DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0)
            return ".";
        if (length < path.size())
            return FolderOfModulePath(Narrow(std::wstring_view(path.data(), length)));
        path.resize(path.size() * 2);
    }
}

std::unique_ptr<DirectorySearch> Win32Services::SearchImages(const std::string& folder, PictureKinds kinds)
{
    const std::wstring pattern = Widen(folder + (kinds == PictureKinds::DepthBitmaps ? "\\*.bmp" : "\\*"));
    WIN32_FIND_DATAW first;
    HANDLE handle = FindFirstFileW(pattern.c_str(), &first);
    if (handle == INVALID_HANDLE_VALUE)
        return nullptr;
    auto search = std::make_unique<FindFileSearch>(handle, first, kinds);
    if (!search->Takes(search->Name()) && !search->Next())
        return nullptr;
    return search;
}

RgbaPicture Win32Services::DecodePicture(const PictureRequest& request) { return DecodePictureFile(request); }

RgbaPicture Win32Services::DecodePictureBytes(std::span<const std::uint8_t> bytes,
                                              const PictureRequest& request)
{
    return sorvane::DecodePictureBytes(bytes, request);
}

std::unique_ptr<BackgroundWork> Win32Services::StartInBackground(std::function<void()> work)
{
    auto thread = std::make_unique<ThreadWork>(std::move(work));
    // No thread to be had: the rain's thread does the work when it needs it.
    return thread->Started() ? std::move(thread) : nullptr;
}

std::string Win32Services::TimeOfDayText()
{
    SYSTEMTIME now;
    GetLocalTime(&now);
    return ClockText(now.wHour, now.wMinute, now.wSecond);
}

void Win32Services::ShowMessage(const std::string& text, const std::string& caption)
{
    // Also for whoever reads the output, as run-time errors are: the box's text cannot be read
    // back from it.
    std::fprintf(stderr, "sorvane: %s\n", text.c_str());
    std::fflush(stderr);
    if (surface_) {
        surface_(text);
        return;
    }
    MessageBoxW(reinterpret_cast<HWND>(owner_), Widen(text).c_str(), Widen(caption).c_str(), MB_OK);
}

void Win32Services::ReportRunTimeError(const std::string& text)
{
    // Also for whoever reads the output: a log, or a console under Wine.
    std::fprintf(stderr, "sorvane: run-time error: %s\n", text.c_str());
    std::fflush(stderr);
    if (surface_) {
        // Without a box's error icon, the text says what kind of message it is.
        surface_("Run-time error: " + text);
        return;
    }
    MessageBoxW(reinterpret_cast<HWND>(owner_), Widen(text).c_str(), Widen(ProgramTitle).c_str(),
                MB_OK | MB_ICONERROR);
}

void Win32Services::Pause(int milliseconds) { Sleep(static_cast<DWORD>(milliseconds)); }

} // namespace sorvane
