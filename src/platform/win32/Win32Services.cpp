// The Win32 services.
#include "platform/win32/Win32Services.h"

#include "common/ClockText.h"
#include "common/Ending.h"
#include "platform/walk/PictureWalk.h"
#include "platform/win32/WicDecoder.h"
#include "platform/win32/WideText.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <cstdio>
#include <exception>
#include <optional>
#include <vector>

namespace sorvane {

namespace {

// The search for "*.bmp", on the wide calls, so that names outside the system's code page
// come through; names are UTF-8.
class FindFileSearch : public DirectorySearch {
  public:
    FindFileSearch(HANDLE handle, const WIN32_FIND_DATAW& first)
        : handle_(handle), name_(Narrow(first.cFileName)), attributes_(first.dwFileAttributes)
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
        if (!FindNextFileW(handle_, &next))
            return false;
        name_ = Narrow(next.cFileName);
        attributes_ = next.dwFileAttributes;
        return true;
    }

  private:
    HANDLE handle_;
    std::string name_;
    DWORD attributes_ = 0;
};

// A search over the pictures of a folder and its subfolders, listed once at its start.
class ListedSearch : public DirectorySearch {
  public:
    explicit ListedSearch(std::vector<std::string> names) : names_(std::move(names)) {}

    std::string_view Name() const override { return names_[index_]; }
    bool IsFile() const override { return true; }
    bool Next() override
    {
        if (index_ + 1 >= names_.size())
            return false;
        ++index_;
        return true;
    }

  private:
    std::vector<std::string> names_;
    std::size_t index_ = 0;
};

// One folder of a picture walk. Junctions, folder links and mount points are reparse points, and
// are never followed below the folder the settings name.
std::optional<FolderContent> ReadPictureFolder(const std::string& folder, const std::string& relative)
{
    const std::wstring pattern = Widen((relative.empty() ? folder : folder + "\\" + relative) + "\\*");
    WIN32_FIND_DATAW entry;
    HANDLE handle = FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &entry, FindExSearchNameMatch, nullptr,
                                     FIND_FIRST_EX_LARGE_FETCH);
    if (handle == INVALID_HANDLE_VALUE)
        return std::nullopt;
    FolderContent content;
    do {
        if (entry.cFileName[0] == L'.')
            continue; // hidden, and "." and ".."
        const std::string name = Narrow(entry.cFileName);
        if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            if (!(entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
                content.folders.push_back(name);
        } else if (IsImageName(name, PictureKinds::AnyPicture)) {
            content.pictures.push_back(name);
        }
    } while (FindNextFileW(handle, &entry));
    FindClose(handle);
    return content;
}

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
    if (kinds == PictureKinds::AnyPicture) {
        std::optional<std::vector<std::string>> pictures = WalkPictureFolder(
            [&folder](const std::string& relative) { return ReadPictureFolder(folder, relative); }, '\\');
        if (!pictures || pictures->empty())
            return nullptr;
        return std::make_unique<ListedSearch>(std::move(*pictures));
    }
    WIN32_FIND_DATAW first;
    HANDLE handle = FindFirstFileW(Widen(folder + "\\*.bmp").c_str(), &first);
    if (handle == INVALID_HANDLE_VALUE)
        return nullptr;
    return std::make_unique<FindFileSearch>(handle, first);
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

namespace {

// A box owned by the window, or by none when the window has gone or the box cannot be made with it:
// a box that fails to show would end the program unseen.
void ShowBox(std::uintptr_t owner, const std::string& text, const std::string& caption, UINT style)
{
    HWND window = reinterpret_cast<HWND>(owner);
    if (window && !IsWindow(window))
        window = nullptr;
    const std::wstring wide_text = Widen(text), wide_caption = Widen(caption);
    if (MessageBoxW(window, wide_text.c_str(), wide_caption.c_str(), style) != 0)
        return;
    if (window && MessageBoxW(nullptr, wide_text.c_str(), wide_caption.c_str(), style) != 0)
        return;
    std::fprintf(stderr, "sorvane: the message could not be shown (error %lu)\n", GetLastError());
    std::fflush(stderr);
}

} // namespace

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
    ShowBox(Owner(), text, caption, MB_OK);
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
    ShowBox(Owner(), text, ProgramTitle, MB_OK | MB_ICONERROR);
}

void Win32Services::Note(const std::string& text)
{
    std::fprintf(stderr, "sorvane: %s\n", text.c_str());
    std::fflush(stderr);
    OutputDebugStringW(Widen("sorvane: " + text + "\n").c_str());
}

void Win32Services::Pause(int milliseconds) { Sleep(static_cast<DWORD>(milliseconds)); }

} // namespace sorvane
