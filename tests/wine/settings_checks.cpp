// The settings checks, run by win32_checks.
#include "SettingsChecks.h"

#include "Checks.h"
#include "depth/DepthMap.h"
#include "platform/win32/SettingsDialog.h"
#include "platform/win32/SettingsStore.h"
#include "platform/win32/WideText.h"
#include "platform/win32/Win32Services.h"
#include "platform/win32/resource.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace checks {

namespace {

using sorvane::SaverSettings;

// Names in several scripts, with a character outside the basic plane (two UTF-16 units).
const std::string NonAsciiName = sorvane::Narrow(L"Tiefe \u00fcber \u6df1\u5ea6 \U0001F327");

// The process id keeps two runs at the same time from sharing a key, while each call within one
// run gives the same name.
std::string ScratchKey() { return "Software\\Sorvane-checks-" + std::to_string(GetCurrentProcessId()); }

// Takes the key with all its values and subkeys. The result is not looked at, as the key need not
// exist yet when the first check clears it.
void DeleteKey(const std::string& key) { RegDeleteTreeW(HKEY_CURRENT_USER, sorvane::Widen(key).c_str()); }

void CheckRoundTrip()
{
    const std::string key = ScratchKey();
    DeleteKey(key);
    Check(sorvane::LoadSettings(key) == SaverSettings{}, "with nothing saved, the defaults");

    // All cases go to the same key, one over the other, so a value left from the case before would
    // show: the last one's empty picture path has to replace a long one. Variables must come back
    // unexpanded, and 2000 characters is well beyond MAX_PATH.
    const SaverSettings cases[] = {
        {},
        {false, true, "C:\\My Depth Images", "C:\\My Pictures\\a photo.jpg"},
        {true, false, "%USERPROFILE%\\Pictures\\Depth", "%USERPROFILE%\\x.bmp"},
        {false, false, "D:\\" + NonAsciiName, "D:\\" + NonAsciiName + "\\\xc3\xa9t\xc3\xa9.png"},
        {true, true, std::string(2000, 'x'), ""},
    };
    for (const SaverSettings& settings : cases) {
        const std::string error = sorvane::SaveSettings(settings, key);
        Check(error.empty(), "saving " + settings.stereo_path.substr(0, 40) + ": " + error);
        Check(sorvane::LoadSettings(key) == settings, "round trip of " + settings.stereo_path.substr(0, 40));
    }

    // A value of another type than the saver writes (edited by hand) counts as missing.
    HKEY handle = nullptr;
    // The key still holds the last case of the loop: both flags true, the long stereo path and no
    // picture. Only two of its values are spoiled below.
    RegOpenKeyExW(HKEY_CURRENT_USER, sorvane::Widen(key).c_str(), 0, KEY_SET_VALUE, &handle);
    // The size is in bytes and counts the terminator: "0" and the null are two UTF-16 units, so 4.
    RegSetValueExW(handle, L"UseGreyscaleBitmap", 0, REG_SZ, reinterpret_cast<const BYTE*>(L"0"), 4);
    const DWORD number = 7;
    RegSetValueExW(handle, L"StereoPath", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number),
                   sizeof number);
    RegCloseKey(handle);
    const SaverSettings odd = sorvane::LoadSettings(key);
    // Single Bitmap is what tells "missing" from "all reset": it is false by default and true in
    // the last saved case, so it can only be true here if it was still read from the key.
    Check(odd.use_greyscale_bitmap && odd.stereo_path == sorvane::DefaultStereoPath && odd.single_bitmap,
          "values of another type are taken as missing, the others still read");
    DeleteKey(key);
}

void CheckStereoPaths()
{
    SetEnvironmentVariableW(L"SORVANE_CHECKS", sorvane::Widen("C:\\" + NonAsciiName).c_str());
    // A real variable named Default must not get in the way: "%Default%" alone still means the
    // saver's folder, and only as part of a longer path is it expanded like any other variable.
    SetEnvironmentVariableW(L"Default", L"C:\\not the default");
    const std::string folder = "C:\\saver\\SorvaneBMP";
    // Each pair is a path as typed and the folder expected of it. Blanks around it are dropped, an
    // empty path counts as the default, the default's name is matched in any case, and a variable
    // that is not set stays as written.
    const std::pair<std::string, std::string> cases[] = {
        {"%Default%", folder},
        {"%DEFAULT%", folder},
        {"  %Default% ", folder},
        {"", folder},
        {"C:\\My Depth Images", "C:\\My Depth Images"},
        {" C:\\padded ", "C:\\padded"},
        {"%SORVANE_CHECKS%\\Depth", "C:\\" + NonAsciiName + "\\Depth"},
        {"%SORVANE_UNSET%\\Depth", "%SORVANE_UNSET%\\Depth"},
        {"%Default%\\more", "C:\\not the default\\more"},
    };
    for (const auto& [path, expected] : cases) {
        const std::string expanded = sorvane::FolderOfStereoPath(path, folder, sorvane::ExpandVariables);
        Check(expanded == expected, "stereo path [" + path + "] is " + expanded);
    }
    // A null value removes the variable from this process, so that the later checks do not see it.
    SetEnvironmentVariableW(L"Default", nullptr);
}

// A folder and a depth image whose names are outside every code page: the search lists the name,
// and the loader reads the file, both by UTF-8 paths.
void CheckNonAsciiFiles()
{
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    // GetTempPathW ends its path with a backslash, so the folder's name is put straight after it.
    const std::string folder = sorvane::Narrow(temp) + "sorvane-" + NonAsciiName;
    const std::string name = sorvane::Narrow(L"k\u00fcgel \u7403.bmp");
    CreateDirectoryW(sorvane::Widen(folder).c_str(), nullptr);
    const std::vector<std::uint8_t> bmp = sorvane::MakeSampleImages().front().bmp;
    const std::wstring file = sorvane::Widen(folder + "\\" + name);
    HANDLE handle =
        CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD written = 0;
    WriteFile(handle, bmp.data(), static_cast<DWORD>(bmp.size()), &written, nullptr);
    // The file was opened with no sharing, so the loader below could not open it while this handle
    // is still held.
    CloseHandle(handle);

    sorvane::Win32Services services;
    auto search = services.SearchImages(folder, sorvane::PictureKinds::DepthBitmaps);
    Check(search && search->Name() == name, "the search names a file outside the code page in UTF-8");
    // Ends the search before the clean-up, so that it no longer holds on to the folder when that
    // is removed.
    search.reset();
    try {
        const sorvane::DepthMap map = sorvane::LoadDepthMap(folder + "\\" + name);
        Check(map.Width == 256 && map.Height == 256, "the loader reads a file outside the code page");
    } catch (const std::exception& error) {
        // A loader that throws becomes a failed check here, and the file and folder below are
        // still removed.
        Check(false, std::string("the loader reads a file outside the code page: ") + error.what());
    }
    // The file goes first, as RemoveDirectoryW only takes an empty folder.
    DeleteFileW(file.c_str());
    RemoveDirectoryW(sorvane::Widen(folder).c_str());
}

// Form2, shown modal as the saver shows it, driven from a timer that its own message loop (and
// that of any box it opens) runs: one step per tick.
struct DialogScript {
    std::vector<std::function<void()>> steps;
    // Index of the step the next tick runs; equal to the number of steps once all have been
    // started.
    std::size_t next = 0;
    // Ticks since the last step during which the dialog may still be closing; NextStep steps in
    // when there are too many.
    int idle_ticks = 0;
};
// A timer procedure gets no pointer of its own, so the script reaches NextStep through this. It
// points at a local of RunDialog and is null whenever no dialog is being run.
DialogScript* script = nullptr;

// Finds a dialog or message box by its caption; "#32770" is the window class of both. Windows of
// other processes are passed over, and with an owner given, so are those that belong to another
// window. Null when there is none.
HWND FindOwnWindow(const wchar_t* caption, HWND owner)
{
    HWND window = nullptr;
    // The last window found is handed back in as the place to go on from, so a match that is
    // turned down below does not end the search.
    while ((window = FindWindowExW(nullptr, window, L"#32770", caption)) != nullptr) {
        DWORD process = 0;
        GetWindowThreadProcessId(window, &process);
        if (process == GetCurrentProcessId() && (!owner || GetWindow(window, GW_OWNER) == owner))
            return window;
    }
    return nullptr;
}

HWND Dialog() { return FindOwnWindow(L"Settings...", nullptr); }

// Runs on the dialog's own thread, called by whichever message loop is active, so a step can look
// at a box while the click that opened it is still being handled.
void CALLBACK NextStep(HWND, UINT, UINT_PTR, DWORD)
{
    if (!script)
        return;
    if (script->next < script->steps.size()) {
        // The index moves on before the step is called, so a tick that arrives while a step is
        // still running takes the following step rather than the same one again.
        script->steps[script->next++]();
    } else if (++script->idle_ticks > 20 && Dialog()) {
        // A step that should have ended the dialog did not: end it, and a box it opened, so that
        // the checks go on.
        if (HWND box = FindOwnWindow(L"Sorvane", Dialog()))
            PostMessageW(box, WM_COMMAND, IDOK, 0);
        PostMessageW(Dialog(), WM_COMMAND, IDCANCEL, 0);
    }
}

struct DialogRun {
    sorvane::DialogResult result;
    std::vector<SaverSettings> saved;
};

// Shows the dialog and returns only when it has closed; the steps do their work meanwhile, from
// the timer. The save function given to the dialog notes the settings and answers with save_error,
// where an empty text stands for success.
DialogRun RunDialog(const SaverSettings& settings, std::vector<std::function<void()>> steps,
                    const std::string& save_error = "", std::uintptr_t owner = 0)
{
    DialogScript run{std::move(steps)};
    script = &run;
    // Without a window the id passed in is ignored, and the timer is known by the one returned,
    // which KillTimer needs. A tick comes about every 50 ms, so NextStep's limit of 20 idle ticks
    // is about a second.
    const UINT_PTR timer = SetTimer(nullptr, 0, 50, NextStep);
    DialogRun outcome{};
    outcome.result = sorvane::ShowSettingsDialog(owner, settings, "C:\\saver\\SorvaneBMP",
                                                 [&](const SaverSettings& chosen) {
                                                     // Noted before the answer is given, so saved counts
                                                     // attempts, including those that save_error makes
                                                     // fail.
                                                     outcome.saved.push_back(chosen);
                                                     return save_error;
                                                 });
    KillTimer(nullptr, timer);
    script = nullptr;
    // A dialog that closed too early leaves steps that never ran, whose findings would otherwise
    // be missing without a word.
    Check(run.next == run.steps.size(), "the dialog stayed up for all its steps");
    return outcome;
}

std::wstring TextOf(HWND window)
{
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)), L'\0');
    // The count given to GetWindowTextW includes the terminator, which lands on the null the
    // string already keeps after its last character.
    GetWindowTextW(window, text.data(), static_cast<int>(text.size() + 1));
    return text;
}

std::wstring ItemText(int control) { return TextOf(GetDlgItem(Dialog(), control)); }
bool Checked(int control) { return IsDlgButtonChecked(Dialog(), control) == BST_CHECKED; }
bool Enabled(int control) { return IsWindowEnabled(GetDlgItem(Dialog(), control)) != FALSE; }
void SetItemText(int control, const std::wstring& text) { SetDlgItemTextW(Dialog(), control, text.c_str()); }
// Posted, not sent: the step returns at once, and a box that the click opens does not hold it up.
// What the click did can therefore only be seen in a later step.
void Click(int control) { PostMessageW(GetDlgItem(Dialog(), control), BM_CLICK, 0, 0); }

// Used for the dialog as first opened with the defaults and again after Set To Default, so both
// must look the same.
void CheckShowsDefaults()
{
    Check(ItemText(IDC_LABEL1) == L"stereo path" && ItemText(IDC_TEXT1) == L"%Default%" &&
              ItemText(IDC_CHECK1) == L"Use Greyscale Bitmap" && ItemText(IDC_CHECK2) == L"Single Bitmap" &&
              ItemText(IDC_COMMAND1) == L"Set To Default",
          "Form2's texts");
    Check(Checked(IDC_CHECK1) && !Checked(IDC_CHECK2) && ItemText(IDC_TEXT2).empty(),
          "the default settings shown");
    Check(!Enabled(IDC_TEXT2) && !Enabled(IDC_COMMAND3), "no picture to choose without Single Bitmap");
}

// The room a control gives its text, in pixels: a check box's box and the gap after it, and a
// button's edges and focus frame, are no room for text.
int TextRoom(HWND control, double dpi, const TEXTMETRICW& metrics)
{
    RECT area{};
    GetClientRect(control, &area);
    wchar_t kind[32] = {};
    GetClassNameW(control, kind, 32);
    const LONG style = GetWindowLongW(control, GWL_STYLE) & BS_TYPEMASK;
    // A check box's square is taken as 13 pixels at 96 dpi and rounded to the nearest: at 144 dpi,
    // 19.5 becomes 20.
    const int scaled = static_cast<int>(dpi / 96.0 * 13 + 0.5);
    if (lstrcmpiW(kind, L"Button") == 0 && style == BS_AUTOCHECKBOX)
        return area.right - scaled - metrics.tmAveCharWidth;
    // Other buttons lose 4 pixels at 96 dpi on each side: at 144 dpi 6 a side, 12 in all.
    if (lstrcmpiW(kind, L"Button") == 0)
        return area.right - 2 * static_cast<int>(dpi / 96.0 * 4 + 0.5);
    if (lstrcmpiW(kind, L"Edit") == 0) {
        // The left margin is in the low word, the right one in the high word.
        const LRESULT margins = SendMessageW(control, EM_GETMARGINS, 0, 0);
        return area.right - LOWORD(margins) - HIWORD(margins);
    }
    return area.right;
}

// Every control's text fits inside it at this dpi, and every control lies inside the dialog,
// apart from the others.
void CheckTextsWhole(double dpi)
{
    HWND dialog = Dialog();
    RECT client{};
    GetClientRect(dialog, &client);
    const int controls[] = {IDC_LABEL1, IDC_TEXT1,    IDC_COMMAND2, IDC_CHECK1, IDC_CHECK2, IDC_LABEL2,
                            IDC_TEXT2,  IDC_COMMAND3, IDC_COMMAND1, IDOK,       IDCANCEL};
    std::vector<RECT> places;
    std::string tightest;
    // Wider than any control, so the first one measured always replaces it.
    int least_spare = 1 << 20;
    for (int id : controls) {
        HWND control = GetDlgItem(dialog, id);
        // The picture's box is empty with the default settings, so a sample path is measured in
        // its place.
        const std::wstring text = id == IDC_TEXT2 ? L"C:\\picture.png" : TextOf(control);
        HDC dc = GetDC(control);
        // A control's DC starts out with the system font; without the control's own font selected,
        // the sizes measured would not be those drawn.
        HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)));
        SIZE size{};
        GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
        TEXTMETRICW metrics{};
        GetTextMetricsW(dc, &metrics);
        SelectObject(dc, old);
        ReleaseDC(control, dc);
        RECT area{};
        GetClientRect(control, &area);
        const int room = TextRoom(control, dpi, metrics);
        const std::string name = sorvane::Narrow(text);
        Check(size.cx <= room && size.cy <= area.bottom,
              "\"" + name + "\" needs " + std::to_string(size.cx) + " x " + std::to_string(size.cy) +
                  " pixels, has " + std::to_string(room) + " x " + std::to_string(area.bottom) + " at " +
                  std::to_string(static_cast<int>(dpi)) + " dpi");
        if (room - size.cx < least_spare) {
            least_spare = room - size.cx;
            tightest = name + " " + std::to_string(size.cx) + " of " + std::to_string(room);
        }
        RECT place{};
        GetWindowRect(control, &place);
        // GetWindowRect answers in screen coordinates. The rectangle is converted as two points,
        // its corners, to the dialog's client area.
        MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&place), 2);
        Check(place.left >= 0 && place.top >= 0 && place.right <= client.right &&
                  place.bottom <= client.bottom,
              "\"" + name + "\" lies inside the dialog");
        // Comparing with the controls already placed covers each pair once. Rectangles that only
        // share an edge do not count as overlapping.
        for (const RECT& other : places) {
            RECT overlap{};
            Check(!IntersectRect(&overlap, &place, &other), "\"" + name + "\" overlaps no other control");
        }
        places.push_back(place);
    }
    RECT outer{};
    GetWindowRect(dialog, &outer);
    std::printf("dialog at %g dpi: %ld x %ld pixels; tightest text: %s pixels\n", dpi,
                outer.right - outer.left, outer.bottom - outer.top, tightest.c_str());
    Check(outer.right - outer.left <= GetSystemMetrics(SM_CXSCREEN) &&
              outer.bottom - outer.top <= GetSystemMetrics(SM_CYSCREEN),
          "the dialog fits on the screen");
}

// Two runs of the dialog, as each close costs Wine two seconds without a window manager.
void CheckDialog(double dpi)
{
    // Shown with the defaults: the texts, the focus in the stereo path with all of it selected.
    // OK refuses an empty stereo path and a Single Bitmap without a picture, saying why, and the
    // dialog stays; what OK then hands on is trimmed. A failed save is said, and the dialog stays
    // until the user gives up with Cancel, which saves nothing.
    DWORD selection_start = 1, selection_end = 0;
    int focus = 0;
    std::vector<bool> boxes;
    auto box_seen = [&] {
        HWND box = FindOwnWindow(L"Sorvane", Dialog());
        // Noted whether or not there is a box, so that boxes has one entry for each refusal
        // expected.
        boxes.push_back(box != nullptr);
        if (box)
            PostMessageW(box, WM_COMMAND, IDOK, 0);
    };
    // The save error holds for the whole run, but only the third OK gets as far as saving; the
    // first two are refused before that.
    DialogRun run = RunDialog({},
                              {[&] {
                                   CheckShowsDefaults();
                                   CheckTextsWhole(dpi);
                                   focus = GetDlgCtrlID(GetFocus());
                                   SendMessageW(GetDlgItem(Dialog(), IDC_TEXT1), EM_GETSEL,
                                                reinterpret_cast<WPARAM>(&selection_start),
                                                reinterpret_cast<LPARAM>(&selection_end));
                                   SetItemText(IDC_TEXT1, L"   ");
                                   Click(IDOK);
                               },
                               box_seen,
                               [&] {
                                   SetItemText(IDC_TEXT1, L" D:\\depth ");
                                   // Sets the mark without the notice a click would send, so the
                                   // dialog learns of it only when OK reads the box. The second
                                   // run checks real clicks.
                                   CheckDlgButton(Dialog(), IDC_CHECK2, BST_CHECKED);
                                   Click(IDOK);
                               },
                               box_seen,
                               [&] {
                                   SetItemText(IDC_TEXT2, L"D:\\one.bmp");
                                   Click(IDOK);
                               },
                               box_seen, [&] { Click(IDCANCEL); }},
                              "access denied");
    Check(focus == IDC_TEXT1, "the stereo path has the focus, not control " + std::to_string(focus));
    // "%Default%" has 9 characters. The starting values 1 and 0 cannot pass by themselves if the
    // step never ran.
    Check(selection_start == 0 && selection_end == 9, "all of the stereo path is selected");
    Check(boxes == std::vector<bool>{true, true, true},
          "OK with an empty path, with no picture, and a failed save each say so in a box");
    Check(run.saved.size() == 1 && run.saved.front() == SaverSettings{true, true, "D:\\depth", "D:\\one.bmp"},
          "after the refusals the dialog stayed open, and OK handed on what was typed, trimmed");
    Check(run.result == sorvane::DialogResult::Cancelled && run.saved.size() == 1,
          "after the failed save the dialog stayed open, and Cancel saved nothing");

    // Saved settings shown; Single Bitmap turns the picture on and off; Set To Default puts all
    // back, and OK hands the defaults on.
    const SaverSettings mine{false, true, "C:\\" + NonAsciiName, "C:\\mine.png"};
    bool shown = false, picture_follows = false, defaults_back = false;
    run = RunDialog(mine, {[&] {
                               shown = ItemText(IDC_TEXT1) == sorvane::Widen(mine.stereo_path) &&
                                       !Checked(IDC_CHECK1) && Checked(IDC_CHECK2) &&
                                       ItemText(IDC_TEXT2) == L"C:\\mine.png" && Enabled(IDC_TEXT2) &&
                                       Enabled(IDC_COMMAND3);
                               // A real click this time, so that the dialog's own handling turns
                               // the picture's controls off; the next step sees the outcome, and
                               // clicks again to turn them back on.
                               Click(IDC_CHECK2);
                           },
                           [&] {
                               picture_follows = !Enabled(IDC_TEXT2) && !Enabled(IDC_COMMAND3);
                               Click(IDC_CHECK2);
                           },
                           [&] { Click(IDC_COMMAND1); },
                           [&] {
                               CheckShowsDefaults();
                               defaults_back = true;
                               Click(IDOK);
                           }});
    Check(shown, "saved settings are shown as saved");
    Check(picture_follows, "clearing Single Bitmap turns the picture off");
    Check(defaults_back && run.result == sorvane::DialogResult::Saved && run.saved.size() == 1 &&
              run.saved.front() == SaverSettings{},
          "Set To Default, then OK, saves the defaults");
}

void CheckDialogNotShown()
{
    // A window that is gone cannot own the dialog: it does not open, and the saver says so.
    HWND gone =
        CreateWindowExW(0, L"STATIC", L"gone", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    DestroyWindow(gone);
    // No steps are needed, as no dialog should come up; RunDialog's own check then compares 0 with
    // 0.
    const DialogRun run = RunDialog({}, {}, "", reinterpret_cast<std::uintptr_t>(gone));
    Check(run.result == sorvane::DialogResult::NotShown && run.saved.empty(),
          "a dialog that cannot be made is told apart");
}

} // namespace

// desktop_dpi is the dpi the desktop is set to, not a scale; the dialog's texts are measured
// against it.
void RunSettingsChecks(double desktop_dpi)
{
    CheckRoundTrip();
    CheckStereoPaths();
    CheckNonAsciiFiles();
    CheckDialog(desktop_dpi);
    CheckDialogNotShown();
}

// The scripted dialog alone, without the registry, path and file checks or the one for a dialog
// that cannot open.
void RunDialogChecks(double desktop_dpi) { CheckDialog(desktop_dpi); }

} // namespace checks
