// The folder and file pickers.
#include "platform/win32/Pickers.h"

#include "platform/win32/Placement.h"
#include "platform/win32/WideText.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
// After windows.h, which they need.
#include <commdlg.h>
#include <shlobj.h>
#include <shobjidl.h>
#include <wrl/client.h>

#include <set>
#include <vector>

namespace sorvane {

namespace {

using Microsoft::WRL::ComPtr;

HWND Owner(std::uintptr_t owner) { return reinterpret_cast<HWND>(owner); }

bool IsFolder(const std::wstring& path)
{
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

Rect RectOf(const RECT& rect)
{
    return Rect{rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top};
}

// Keeps a picker on its owner's monitor while it is up. The system's pickers open where they
// please (Wine's at the owner's top-left corner, running off the bottom of the screen at 144 dpi),
// so every window that this thread activates while the picker is up, and that the owner owns, is
// put once over the owner's middle and inside the work area of the owner's monitor (made smaller
// where it is larger and has a sizing border).
class PickerPlacement {
  public:
    explicit PickerPlacement(HWND owner)
        : owner_(owner), previous_(current),
          hook_(owner ? SetWindowsHookExW(WH_CBT, Hook, nullptr, GetCurrentThreadId()) : nullptr)
    {
        current = this;
    }
    ~PickerPlacement()
    {
        if (hook_)
            UnhookWindowsHookEx(hook_);
        current = previous_;
    }
    PickerPlacement(const PickerPlacement&) = delete;
    PickerPlacement& operator=(const PickerPlacement&) = delete;

  private:
    static LRESULT CALLBACK Hook(int code, WPARAM wparam, LPARAM lparam)
    {
        if (code == HCBT_ACTIVATE && current)
            current->Place(reinterpret_cast<HWND>(wparam));
        return CallNextHookEx(nullptr, code, wparam, lparam);
    }

    void Place(HWND window)
    {
        if (window == owner_ || GetWindow(window, GW_OWNER) != owner_ || !placed_.insert(window).second)
            return;
        RECT window_rect{}, owner_rect{};
        MONITORINFO monitor{};
        monitor.cbSize = sizeof monitor;
        if (!GetWindowRect(window, &window_rect) || !GetWindowRect(owner_, &owner_rect) ||
            !GetMonitorInfoW(MonitorFromWindow(owner_, MONITOR_DEFAULTTONEAREST), &monitor))
            return;
        const Sizing sizing =
            (GetWindowLongW(window, GWL_STYLE) & WS_THICKFRAME) ? Sizing::ShrinkToFit : Sizing::Keep;
        const Rect place = PlaceOver(RectOf(window_rect), RectOf(owner_rect), RectOf(monitor.rcWork), sizing);
        SetWindowPos(window, nullptr, place.x, place.y, place.width, place.height,
                     SWP_NOZORDER | SWP_NOACTIVATE);
        // A picker may not take the size it was given (under Wine they grow by 3 pixels): it is
        // centred again at the size it took.
        RECT taken{};
        if (!GetWindowRect(window, &taken) || RectOf(taken) == place)
            return;
        const Rect again = PlaceOver(RectOf(taken), RectOf(owner_rect), RectOf(monitor.rcWork));
        SetWindowPos(window, nullptr, again.x, again.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }

    static PickerPlacement* current; // the pickers run on the dialog's one thread
    HWND owner_;
    PickerPlacement* previous_;
    HHOOK hook_;
    std::set<HWND> placed_;
};

PickerPlacement* PickerPlacement::current = nullptr;

// The older folder browser opens on the Desktop unless told where to start once it is up.
int CALLBACK StartBrowsingIn(HWND browser, UINT message, LPARAM, LPARAM start)
{
    if (message == BFFM_INITIALIZED && start)
        SendMessageW(browser, BFFM_SETSELECTIONW, TRUE, start);
    return 0;
}

// What came of showing the modern picker: a path, a cancel, or a failure that calls for the old one.
struct Picked {
    bool shown = false;
    std::optional<std::string> path;
};

Picked ShowOpenDialog(HWND owner, FILEOPENDIALOGOPTIONS options, const wchar_t* title,
                      const std::wstring& start, const std::vector<COMDLG_FILTERSPEC>& types)
{
    ComPtr<IFileOpenDialog> picker;
    if (FAILED(CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&picker))))
        return {};
    FILEOPENDIALOGOPTIONS current = 0;
    picker->GetOptions(&current);
    if (FAILED(picker->SetOptions(current | options | FOS_FORCEFILESYSTEM | FOS_PATHMUSTEXIST)))
        return {};
    picker->SetTitle(title);
    if (!types.empty())
        picker->SetFileTypes(static_cast<UINT>(types.size()), types.data());
    ComPtr<IShellItem> folder;
    if (IsFolder(start) &&
        SUCCEEDED(SHCreateItemFromParsingName(start.c_str(), nullptr, IID_PPV_ARGS(&folder))))
        picker->SetFolder(folder.Get());
    PickerPlacement placement(owner);
    const HRESULT shown = picker->Show(owner);
    if (shown == HRESULT_FROM_WIN32(ERROR_CANCELLED))
        return {true, std::nullopt};
    ComPtr<IShellItem> result;
    wchar_t* path = nullptr;
    if (FAILED(shown) || FAILED(picker->GetResult(&result)) ||
        FAILED(result->GetDisplayName(SIGDN_FILESYSPATH, &path)))
        return {};
    Picked picked{true, Narrow(path)};
    CoTaskMemFree(path);
    return picked;
}

} // namespace

std::optional<std::string> PickFolder(std::uintptr_t owner, const std::string& start)
{
    const std::wstring wide_start = Widen(start);
    Picked picked = ShowOpenDialog(Owner(owner), FOS_PICKFOLDERS, L"Choose the stereo path", wide_start, {});
    if (picked.shown)
        return picked.path;

    BROWSEINFOW browse{};
    browse.hwndOwner = Owner(owner);
    browse.lpszTitle = L"Choose the stereo path";
    browse.ulFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE;
    if (IsFolder(wide_start)) {
        browse.lpfn = StartBrowsingIn;
        browse.lParam = reinterpret_cast<LPARAM>(wide_start.c_str());
    }
    PickerPlacement placement(Owner(owner));
    PIDLIST_ABSOLUTE chosen = SHBrowseForFolderW(&browse);
    if (!chosen)
        return std::nullopt;
    std::vector<wchar_t> path(32768);
    const bool found =
        SHGetPathFromIDListEx(chosen, path.data(), static_cast<DWORD>(path.size()), GPFIDL_DEFAULT);
    CoTaskMemFree(chosen);
    if (!found)
        return std::nullopt;
    return Narrow(path.data());
}

std::optional<std::string> PickPicture(std::uintptr_t owner, const std::string& start, PictureKinds kinds)
{
    const std::wstring folder = IsFolder(Widen(start)) ? Widen(start) : std::wstring();
    const wchar_t* pictures = L"*.bmp;*.png;*.jpg;*.jpeg;*.jpe;*.gif;*.tif;*.tiff";
    std::vector<COMDLG_FILTERSPEC> types;
    if (kinds == PictureKinds::DepthBitmaps)
        types.push_back({L"Depth images (*.bmp)", L"*.bmp"});
    types.push_back({L"Pictures (BMP, PNG, JPEG, GIF, TIFF)", pictures});
    types.push_back({L"All files (*.*)", L"*.*"});
    Picked picked = ShowOpenDialog(Owner(owner), FOS_FILEMUSTEXIST, L"Choose the picture for Single Bitmap",
                                   folder, types);
    if (picked.shown)
        return picked.path;

    // The open-file box takes its filters as pairs of texts, each ending in a null, and one more null.
    std::wstring filter;
    for (const COMDLG_FILTERSPEC& type : types)
        filter.append(type.pszName).append(1, L'\0').append(type.pszSpec).append(1, L'\0');
    std::vector<wchar_t> path(32768, L'\0');
    OPENFILENAMEW open{};
    open.lStructSize = sizeof open;
    open.hwndOwner = Owner(owner);
    open.lpstrFilter = filter.c_str();
    open.lpstrFile = path.data();
    open.nMaxFile = static_cast<DWORD>(path.size());
    open.lpstrInitialDir = folder.empty() ? nullptr : folder.c_str();
    open.lpstrTitle = L"Choose the picture for Single Bitmap";
    open.Flags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_EXPLORER;
    PickerPlacement placement(Owner(owner));
    if (!GetOpenFileNameW(&open))
        return std::nullopt;
    return Narrow(path.data());
}

} // namespace sorvane
