// The Win32 services.
#include "platform/win32/Win32Services.h"

#include "common/ClockText.h"
#include "common/Ending.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <cstdio>
#include <exception>
#include <vector>

namespace sorvane {

namespace {

class FindFileSearch : public DirectorySearch {
  public:
    FindFileSearch(HANDLE handle, const WIN32_FIND_DATAA& first, PictureKinds kinds)
        : handle_(handle), data_(first), kinds_(kinds)
    {
    }
    ~FindFileSearch() override { FindClose(handle_); }
    FindFileSearch(const FindFileSearch&) = delete;
    FindFileSearch& operator=(const FindFileSearch&) = delete;

    std::string_view Name() const override { return data_.cFileName; }
    bool IsFile() const override { return (data_.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0; }
    bool Next() override
    {
        // The search stays on its entry when there is no next one.
        WIN32_FIND_DATAA next;
        do {
            if (!FindNextFileA(handle_, &next))
                return false;
        } while (!Takes(next));
        data_ = next;
        return true;
    }
    // Pictures of any kind are searched as "*", and their names told apart here.
    bool Takes(const WIN32_FIND_DATAA& data) const
    {
        return kinds_ == PictureKinds::DepthBitmaps || IsImageName(data.cFileName, kinds_);
    }

  private:
    HANDLE handle_;
    WIN32_FIND_DATAA data_;
    PictureKinds kinds_;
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
    std::vector<char> path(MAX_PATH);
    for (;;) {
        DWORD length = GetModuleFileNameA(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0)
            return ".";
        if (length < path.size())
            return FolderOfModulePath(std::string_view(path.data(), length));
        path.resize(path.size() * 2);
    }
}

std::unique_ptr<DirectorySearch> Win32Services::SearchImages(const std::string& folder, PictureKinds kinds)
{
    std::string pattern = folder + (kinds == PictureKinds::DepthBitmaps ? "\\*.bmp" : "\\*");
    WIN32_FIND_DATAA first;
    HANDLE handle = FindFirstFileA(pattern.c_str(), &first);
    if (handle == INVALID_HANDLE_VALUE)
        return nullptr;
    auto search = std::make_unique<FindFileSearch>(handle, first, kinds);
    if (!search->Takes(first) && !search->Next())
        return nullptr;
    return search;
}

RgbaPicture Win32Services::DecodePicture(const PictureRequest& request)
{
    // WIC comes with the Windows settings; until then only the design's BMPs are read here.
    throw RunTimeError(
        CannotLoadImage(request.path, "pictures other than 24-bit BMPs are not decoded here yet"));
}

std::string Win32Services::TimeOfDayText()
{
    SYSTEMTIME now;
    GetLocalTime(&now);
    return ClockText(now.wHour, now.wMinute, now.wSecond);
}

void Win32Services::ShowMessage(const std::string& text, const std::string& caption)
{
    if (surface_) {
        surface_(text);
        return;
    }
    MessageBoxA(reinterpret_cast<HWND>(owner_), text.c_str(), caption.c_str(), MB_OK);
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
    MessageBoxA(reinterpret_cast<HWND>(owner_), text.c_str(), ProgramTitle, MB_OK | MB_ICONERROR);
}

void Win32Services::Pause(int milliseconds) { Sleep(static_cast<DWORD>(milliseconds)); }

} // namespace sorvane
