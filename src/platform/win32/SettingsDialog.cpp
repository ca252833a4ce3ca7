// Form2 on the system's dialog manager, from the IDD_FORM2 template.
#include "platform/win32/SettingsDialog.h"

#include "platform/platform.h"
#include "platform/win32/Pickers.h"
#include "platform/win32/SettingsStore.h"
#include "platform/win32/WideText.h"
#include "platform/win32/resource.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
// After windows.h, which it needs.
#include <objbase.h>

#include <cstdio>
#include <vector>

namespace sorvane {

namespace {

struct DialogState {
    const SaverSettings& settings;
    const std::string& default_folder;
    const SettingsSaver& save;
};

std::string ControlText(HWND dialog, int control)
{
    HWND window = GetDlgItem(dialog, control);
    std::vector<wchar_t> text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    GetWindowTextW(window, text.data(), static_cast<int>(text.size()));
    return Narrow(text.data());
}

void SetControlText(HWND dialog, int control, const std::string& text)
{
    SetDlgItemTextW(dialog, control, Widen(text).c_str());
}

bool IsChecked(HWND dialog, int control) { return IsDlgButtonChecked(dialog, control) == BST_CHECKED; }

// The picture and its Browse... only mean something while Single Bitmap is checked.
void EnablePicture(HWND dialog)
{
    const BOOL enabled = IsChecked(dialog, IDC_CHECK2) ? TRUE : FALSE;
    for (int control : {IDC_LABEL2, IDC_TEXT2, IDC_COMMAND3})
        EnableWindow(GetDlgItem(dialog, control), enabled);
}

void ShowSettings(HWND dialog, const SaverSettings& settings)
{
    SetControlText(dialog, IDC_TEXT1, settings.stereo_path);
    CheckDlgButton(dialog, IDC_CHECK1, settings.use_greyscale_bitmap ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(dialog, IDC_CHECK2, settings.single_bitmap ? BST_CHECKED : BST_UNCHECKED);
    SetControlText(dialog, IDC_TEXT2, settings.single_picture);
    CheckDlgButton(dialog, IDC_CHECK3, settings.span_monitors ? BST_CHECKED : BST_UNCHECKED);
    EnablePicture(dialog);
}

SaverSettings ReadSettings(HWND dialog)
{
    SaverSettings settings;
    settings.stereo_path = TrimBlanks(ControlText(dialog, IDC_TEXT1));
    settings.use_greyscale_bitmap = IsChecked(dialog, IDC_CHECK1);
    settings.single_bitmap = IsChecked(dialog, IDC_CHECK2);
    settings.single_picture = TrimBlanks(ControlText(dialog, IDC_TEXT2));
    settings.span_monitors = IsChecked(dialog, IDC_CHECK3);
    return settings;
}

void FocusWithTextSelected(HWND dialog, int control)
{
    // WM_NEXTDLGCTL rather than SetFocus: the dialog manager then also moves the default button,
    // and selects all of an edit box's text, as tabbing into it does.
    SendMessageW(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(dialog, control)), TRUE);
}

void Say(HWND dialog, const std::string& text)
{
    // Also for whoever reads the output, as the saver's other messages are: the box's text cannot be
    // read back from it.
    std::fprintf(stderr, "sorvane: %s\n", text.c_str());
    std::fflush(stderr);
    MessageBoxW(dialog, Widen(text).c_str(), Widen(ProgramTitle).c_str(), MB_OK | MB_ICONEXCLAMATION);
}

bool IsFolderPath(const std::string& path)
{
    const DWORD attributes = GetFileAttributesW(Widen(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool IsFilePath(const std::string& path)
{
    const DWORD attributes = GetFileAttributesW(Widen(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool BeginsAsBitmap(const std::string& path)
{
    HANDLE file = CreateFileW(Widen(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    char signature[2] = {};
    DWORD read = 0;
    const bool ok = ReadFile(file, signature, sizeof signature, &read, nullptr) && read == sizeof signature;
    CloseHandle(file);
    return ok && signature[0] == 'B' && signature[1] == 'M';
}

const PathFacts& FileSystemFacts()
{
    static const PathFacts facts{IsFolderPath, IsFilePath, BeginsAsBitmap};
    return facts;
}

void Confirm(HWND dialog, const DialogState& state)
{
    const SaverSettings chosen = ReadSettings(dialog);
    if (const auto refusal = RefusalOf(chosen, state.default_folder, ExpandVariables, FileSystemFacts())) {
        Say(dialog, refusal->message);
        FocusWithTextSelected(dialog, refusal->field == SettingsField::StereoPath ? IDC_TEXT1 : IDC_TEXT2);
        return;
    }
    if (const std::string error = state.save(chosen); !error.empty()) {
        Say(dialog, "The settings cannot be saved: " + error);
        return;
    }
    EndDialog(dialog, IDOK);
}

// The pickers are COM objects, which want a single-threaded apartment: started only when a picker
// opens, as starting COM takes a while.
class ComApartment {
  public:
    ComApartment() : result_(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE)) {}
    ~ComApartment()
    {
        if (SUCCEEDED(result_))
            CoUninitialize();
    }
    ComApartment(const ComApartment&) = delete;
    ComApartment& operator=(const ComApartment&) = delete;

  private:
    HRESULT result_;
};

void BrowseFolder(HWND dialog, const DialogState& state)
{
    ComApartment com;
    const std::string start =
        FolderOfStereoPath(ControlText(dialog, IDC_TEXT1), state.default_folder, ExpandVariables);
    if (auto folder = PickFolder(reinterpret_cast<std::uintptr_t>(dialog), start)) {
        SetControlText(dialog, IDC_TEXT1, *folder);
        FocusWithTextSelected(dialog, IDC_TEXT1);
    }
}

void BrowsePicture(HWND dialog, const DialogState& state)
{
    ComApartment com;
    const PictureKinds kinds =
        IsChecked(dialog, IDC_CHECK1) ? PictureKinds::DepthBitmaps : PictureKinds::AnyPicture;
    const std::string stereo_folder =
        FolderOfStereoPath(ControlText(dialog, IDC_TEXT1), state.default_folder, ExpandVariables);
    const std::string start = PictureBrowseFolder(ControlText(dialog, IDC_TEXT2), stereo_folder,
                                                  ExpandVariables, FileSystemFacts());
    if (auto picture = PickPicture(reinterpret_cast<std::uintptr_t>(dialog), start, kinds)) {
        SetControlText(dialog, IDC_TEXT2, *picture);
        FocusWithTextSelected(dialog, IDC_TEXT2);
    }
}

INT_PTR CALLBACK DialogProcedure(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam)
{
    if (message == WM_INITDIALOG) {
        SetWindowLongPtrW(dialog, DWLP_USER, lparam);
        const auto* state = reinterpret_cast<const DialogState*>(lparam);
        ShowSettings(dialog, state->settings);
        FocusWithTextSelected(dialog, IDC_TEXT1);
        return FALSE; // the focus is set
    }
    const auto* state = reinterpret_cast<const DialogState*>(GetWindowLongPtrW(dialog, DWLP_USER));
    if (message != WM_COMMAND || !state)
        return FALSE;
    switch (LOWORD(wparam)) {
    case IDC_CHECK2:
        EnablePicture(dialog);
        return TRUE;
    case IDC_COMMAND1:
        ShowSettings(dialog, SaverSettings{});
        return TRUE;
    case IDC_COMMAND2:
        BrowseFolder(dialog, *state);
        return TRUE;
    case IDC_COMMAND3:
        BrowsePicture(dialog, *state);
        return TRUE;
    case IDOK:
        Confirm(dialog, *state);
        return TRUE;
    case IDCANCEL: // Cancel, Escape, and the close box
        EndDialog(dialog, IDCANCEL);
        return TRUE;
    default:
        return FALSE;
    }
}

} // namespace

DialogResult ShowSettingsDialog(std::uintptr_t owner, const SaverSettings& settings,
                                const std::string& default_folder, const SettingsSaver& save)
{
    DialogState state{settings, default_folder, save};
    const INT_PTR result =
        DialogBoxParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDD_FORM2), reinterpret_cast<HWND>(owner),
                        DialogProcedure, reinterpret_cast<LPARAM>(&state));
    if (result == IDOK)
        return DialogResult::Saved;
    if (result == IDCANCEL)
        return DialogResult::Cancelled;
    // For whoever reads the output: what the system said, as the box that follows cannot.
    std::fprintf(stderr, "sorvane: the settings dialog could not be made (error %lu)\n", GetLastError());
    std::fflush(stderr);
    return DialogResult::NotShown;
}

} // namespace sorvane
