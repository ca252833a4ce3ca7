// Form2's checks, run by win32_checks: the dialog shown modal as the saver shows it, driven from a
// timer that its own message loop (and that of any box or picker it opens) runs.
#include "SettingsChecks.h"

#include "Checks.h"
#include "platform/win32/Placement.h"
#include "platform/win32/SettingsDialog.h"
#include "platform/win32/WideText.h"
#include "platform/win32/resource.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
// After windows.h, which it needs.
#include <commctrl.h>

#include <algorithm>
#include <cwctype>
#include <functional>
#include <string>
#include <vector>

namespace checks {

namespace {

using sorvane::SaverSettings;

// A name in several scripts, with a character outside the basic plane (two UTF-16 units).
const std::string NonAsciiName = sorvane::Narrow(L"Tiefe \u00fcber \u6df1\u5ea6 \U0001F327");

// The steps of a run of the dialog, one per tick of the timer.
struct DialogScript {
    std::vector<std::function<void()>> steps;
    std::size_t next = 0;
    int idle_ticks = 0;
    int retries = 0; // of the step running, which may wait for a window to show what it should
};
DialogScript* script = nullptr;

// Called by a step whose window is not there yet, or not filled in: it runs again at the next
// tick, for up to 3 s; false once that time is over (the step then checks what it has).
bool Again()
{
    if (++script->retries > 60)
        return false;
    --script->next;
    return true;
}

HWND FindOwnWindow(const wchar_t* caption, HWND owner)
{
    HWND window = nullptr;
    while ((window = FindWindowExW(nullptr, window, L"#32770", caption)) != nullptr) {
        DWORD process = 0;
        GetWindowThreadProcessId(window, &process);
        if (process == GetCurrentProcessId() && (!owner || GetWindow(window, GW_OWNER) == owner))
            return window;
    }
    return nullptr;
}

HWND Dialog() { return FindOwnWindow(L"Settings...", nullptr); }

void CALLBACK NextStep(HWND, UINT, UINT_PTR, DWORD)
{
    if (!script)
        return;
    if (script->next < script->steps.size()) {
        const std::size_t step = script->next++;
        script->steps[step]();
        if (script->next > step)
            script->retries = 0;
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

// Where %Default% points in the checks: a folder that does not exist, which OK takes all the same.
constexpr const char* DefaultFolder = "C:\\saver\\SorvaneBMP";

DialogRun RunDialog(const SaverSettings& settings, std::vector<std::function<void()>> steps,
                    const std::string& save_error = "", std::uintptr_t owner = 0)
{
    DialogScript run{std::move(steps)};
    script = &run;
    const UINT_PTR timer = SetTimer(nullptr, 0, 50, NextStep);
    DialogRun outcome{};
    outcome.result =
        sorvane::ShowSettingsDialog(owner, settings, DefaultFolder, [&](const SaverSettings& chosen) {
            outcome.saved.push_back(chosen);
            return save_error;
        });
    KillTimer(nullptr, timer);
    script = nullptr;
    Check(run.next == run.steps.size(), "the dialog stayed up for all its steps");
    return outcome;
}

std::wstring TextOf(HWND window)
{
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)), L'\0');
    GetWindowTextW(window, text.data(), static_cast<int>(text.size() + 1));
    return text;
}

std::wstring ItemText(int control) { return TextOf(GetDlgItem(Dialog(), control)); }
bool Checked(int control) { return IsDlgButtonChecked(Dialog(), control) == BST_CHECKED; }
bool Enabled(int control) { return IsWindowEnabled(GetDlgItem(Dialog(), control)) != FALSE; }
void SetItemText(int control, const std::wstring& text) { SetDlgItemTextW(Dialog(), control, text.c_str()); }
void Click(int control) { PostMessageW(GetDlgItem(Dialog(), control), BM_CLICK, 0, 0); }

void CheckShowsDefaults()
{
    Check(ItemText(IDC_LABEL1) == L"&stereo path" && ItemText(IDC_TEXT1) == L"%Default%" &&
              ItemText(IDC_CHECK1) == L"Use &Greyscale Bitmap" && ItemText(IDC_CHECK2) == L"S&ingle Bitmap" &&
              ItemText(IDC_CHECK3) == L"Span &monitors" && ItemText(IDC_COMMAND1) == L"Set To &Default",
          "Form2's texts");
    Check(Checked(IDC_CHECK1) && !Checked(IDC_CHECK2) && ItemText(IDC_TEXT2).empty() && !Checked(IDC_CHECK3),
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
    const int scaled = static_cast<int>(dpi / 96.0 * 13 + 0.5);
    if (lstrcmpiW(kind, L"Button") == 0 && style == BS_AUTOCHECKBOX)
        return area.right - scaled - metrics.tmAveCharWidth;
    if (lstrcmpiW(kind, L"Button") == 0)
        return area.right - 2 * static_cast<int>(dpi / 96.0 * 4 + 0.5);
    if (lstrcmpiW(kind, L"Edit") == 0) {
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
    const int controls[] = {IDC_LABEL1, IDC_TEXT1,    IDC_COMMAND2, IDC_CHECK1,   IDC_CHECK2, IDC_LABEL2,
                            IDC_TEXT2,  IDC_COMMAND3, IDC_CHECK3,   IDC_COMMAND1, IDOK,       IDCANCEL};
    std::vector<RECT> places;
    std::string tightest;
    int least_spare = 1 << 20;
    for (int id : controls) {
        HWND control = GetDlgItem(dialog, id);
        // As drawn: an Alt key's '&' takes no room.
        std::wstring text = id == IDC_TEXT2 ? L"C:\\picture.png" : TextOf(control);
        text.erase(std::remove(text.begin(), text.end(), L'&'), text.end());
        HDC dc = GetDC(control);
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
        MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&place), 2);
        Check(place.left >= 0 && place.top >= 0 && place.right <= client.right &&
                  place.bottom <= client.bottom,
              "\"" + name + "\" lies inside the dialog");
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

// What the dialog is given to choose: a folder (named outside the code page) holding a folder and a
// depth image, a photo beside them, and a picture in a folder of its own.
struct DialogFixture {
    std::string folder, subfolder, bitmap, photo, other_folder, other_picture;

    DialogFixture()
    {
        wchar_t temp[MAX_PATH];
        GetTempPathW(MAX_PATH, temp);
        const std::string top =
            sorvane::Narrow(temp) + "sorvane-form2-" + std::to_string(GetCurrentProcessId());
        folder = top + " " + NonAsciiName;
        subfolder = folder + "\\marker folder";
        bitmap = folder + "\\depth.bmp";
        photo = folder + "\\photo.jpg";
        other_folder = top + "-other";
        other_picture = other_folder + "\\other.bmp";
        for (const std::string* made : {&folder, &subfolder, &other_folder})
            CreateDirectoryW(sorvane::Widen(*made).c_str(), nullptr);
        Write(bitmap, "BM and the rest of a depth image");
        Write(other_picture, "BM another");
        Write(photo, "\xff\xd8\xff\xe0 a JPEG's first bytes");
    }
    ~DialogFixture()
    {
        for (const std::string* file : {&bitmap, &photo, &other_picture})
            DeleteFileW(sorvane::Widen(*file).c_str());
        for (const std::string* made : {&subfolder, &folder, &other_folder})
            RemoveDirectoryW(sorvane::Widen(*made).c_str());
    }
    DialogFixture(const DialogFixture&) = delete;
    DialogFixture& operator=(const DialogFixture&) = delete;

    static void Write(const std::string& path, const std::string& bytes)
    {
        HANDLE file = CreateFileW(sorvane::Widen(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
        DWORD written = 0;
        WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
        CloseHandle(file);
    }
};

// A box's text: a message box keeps it in its static control 0xFFFF.
std::string BoxText(HWND box)
{
    wchar_t text[1024] = {};
    GetDlgItemTextW(box, 0xFFFF, text, 1024);
    return sorvane::Narrow(text);
}

// A window of this process with that title, owned by owner, of any class (the pickers are not all
// dialogs).
HWND FindOwned(const std::wstring& title, HWND owner)
{
    struct Search {
        const std::wstring& title;
        HWND owner;
        HWND found = nullptr;
    } search{title, owner};
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND window, LPARAM data) -> BOOL {
            auto* looking = reinterpret_cast<Search*>(data);
            if (GetWindow(window, GW_OWNER) != looking->owner || TextOf(window) != looking->title ||
                !IsWindowVisible(window))
                return TRUE;
            looking->found = window;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// The names a picker lists in the folder it shows (its list view's items).
std::vector<std::wstring> ListedNames(HWND picker)
{
    std::vector<std::wstring> names;
    EnumChildWindows(
        picker,
        [](HWND child, LPARAM data) -> BOOL {
            wchar_t kind[64] = {};
            GetClassNameW(child, kind, 64);
            if (lstrcmpiW(kind, L"SysListView32") != 0)
                return TRUE;
            auto* listed = reinterpret_cast<std::vector<std::wstring>*>(data);
            const int count = static_cast<int>(SendMessageW(child, LVM_GETITEMCOUNT, 0, 0));
            for (int i = 0; i < count; ++i) {
                wchar_t text[MAX_PATH] = {};
                LVITEMW item{};
                item.iSubItem = 0;
                item.pszText = text;
                item.cchTextMax = MAX_PATH;
                SendMessageW(child, LVM_GETITEMTEXTW, static_cast<WPARAM>(i),
                             reinterpret_cast<LPARAM>(&item));
                listed->emplace_back(text);
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&names));
    return names;
}

sorvane::Rect RectOf(const RECT& rect)
{
    return sorvane::Rect{rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top};
}

// A step that waits for the picker of that title to list the name, looks at where it lies, and
// closes it: it must lie over the dialog's middle, inside the work area of the dialog's monitor,
// and show the folder the settings point to.
std::function<void()> LookAtPicker(const wchar_t* title, std::wstring name, const std::string& what)
{
    return [title, name = std::move(name), what] {
        HWND picker = FindOwned(title, Dialog());
        const std::vector<std::wstring> names = picker ? ListedNames(picker) : std::vector<std::wstring>{};
        const bool listed = std::find(names.begin(), names.end(), name) != names.end();
        if (!listed && Again())
            return;
        Check(picker != nullptr, what + ": the picker opened");
        if (!picker)
            return;
        Check(listed, what + ": it opens in the folder holding " + sorvane::Narrow(name) + " (" +
                          std::to_string(names.size()) + " names listed)");
        RECT place{}, dialog{};
        GetWindowRect(picker, &place);
        GetWindowRect(Dialog(), &dialog);
        MONITORINFO monitor{};
        monitor.cbSize = sizeof monitor;
        GetMonitorInfoW(MonitorFromWindow(Dialog(), MONITOR_DEFAULTTONEAREST), &monitor);
        const sorvane::Rect expected =
            sorvane::PlaceOver(RectOf(place), RectOf(dialog), RectOf(monitor.rcWork));
        const sorvane::Rect seen = RectOf(place);
        Check(std::abs(seen.x - expected.x) <= 1 && std::abs(seen.y - expected.y) <= 1 &&
                  sorvane::Intersection(seen, RectOf(monitor.rcWork)) == seen,
              what + ": the picker lies at " + std::to_string(seen.x) + "," + std::to_string(seen.y) + " (" +
                  std::to_string(seen.width) + " x " + std::to_string(seen.height) +
                  "), over the dialog at " + std::to_string(expected.x) + "," + std::to_string(expected.y) +
                  " and inside the work area");
        PostMessageW(picker, WM_COMMAND, IDCANCEL, 0);
    };
}

// The columns of a button that are not its face, inside its edges: where its text is drawn.
std::pair<int, int> InkedColumns(HWND button)
{
    RedrawWindow(button, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    RECT area{};
    GetClientRect(button, &area);
    HDC dc = GetDC(button);
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    int first = -1, last = -1;
    const int edge = 3;
    for (int x = edge; x < area.right - edge; ++x)
        for (int y = edge; y < area.bottom - edge; ++y)
            if (GetPixel(dc, x, y) != face) {
                first = first < 0 ? x : first;
                last = x;
                break;
            }
    ReleaseDC(button, dc);
    return {first, last};
}

// The greyed Browse... shows all of its text, as wide as the other one shows it (a column less, as
// greyed text is drawn without smoothing): the system draws greyed text from a picture of it that
// once lost its last column, and with it the last dot.
void CheckGreyedTextWhole()
{
    const auto [enabled_first, enabled_last] = InkedColumns(GetDlgItem(Dialog(), IDC_COMMAND2));
    const auto [greyed_first, greyed_last] = InkedColumns(GetDlgItem(Dialog(), IDC_COMMAND3));
    Check(!Enabled(IDC_COMMAND3) && enabled_first >= 0 && greyed_first >= 0 &&
              greyed_last - greyed_first + 1 >= enabled_last - enabled_first,
          "the greyed Browse... is drawn whole: " + std::to_string(greyed_last - greyed_first + 1) +
              " columns of text, the other " + std::to_string(enabled_last - enabled_first + 1));
}

// Every control's Alt key: one a control, none used twice.
void CheckAltKeys()
{
    const int controls[] = {IDC_LABEL1,   IDC_COMMAND2, IDC_CHECK1,   IDC_CHECK2, IDC_LABEL2,
                            IDC_COMMAND3, IDC_CHECK3,   IDC_COMMAND1, IDOK,       IDCANCEL};
    std::vector<wchar_t> keys;
    for (int id : controls) {
        const std::wstring text = ItemText(id);
        const std::size_t amp = text.find(L'&');
        const bool one = amp != std::wstring::npos && amp + 1 < text.size() &&
                         text.find(L'&', amp + 1) == std::wstring::npos;
        Check(one, sorvane::Narrow(text) + ": one Alt key");
        if (one)
            keys.push_back(static_cast<wchar_t>(towlower(text[amp + 1])));
    }
    const std::wstring used(keys.begin(), keys.end());
    std::sort(keys.begin(), keys.end());
    Check(std::adjacent_find(keys.begin(), keys.end()) == keys.end(),
          "no Alt key is used twice: " + sorvane::Narrow(used));
}

// An Alt key as the dialog manager takes it from the keyboard.
void PressAlt(wchar_t key) { PostMessageW(GetFocus(), WM_SYSCHAR, key, 1 << 29); }

// Two runs of the dialog, as each close costs Wine two seconds without a window manager.
void CheckDialog(double dpi)
{
    const DialogFixture fixture;
    // Shown with the defaults: the texts, the focus in the stereo path with all of it selected.
    // OK refuses an empty stereo path, a folder that does not exist, a Single Bitmap without a
    // picture, a picture that does not exist and a JPEG as a depth image, each said in a box, the
    // dialog staying with the box at fault focused; what OK then hands on is trimmed. A failed save
    // is said, and the dialog stays until the user gives up with Cancel, which saves nothing.
    DWORD selection_start = 1, selection_end = 0;
    int focus = 0;
    std::vector<std::string> boxes;
    std::vector<int> focused;
    auto box_seen = [&] {
        HWND box = FindOwnWindow(L"Sorvane", Dialog());
        if (!box && Again())
            return;
        boxes.push_back(box ? BoxText(box) : "(no box)");
        if (box)
            PostMessageW(box, WM_COMMAND, IDOK, 0);
    };
    auto type_and_ok = [&](int control, const std::string& text) {
        return [&, control, text] {
            focused.push_back(GetDlgCtrlID(GetFocus()));
            SetItemText(control, sorvane::Widen(text));
            Click(IDOK);
        };
    };
    const std::string missing_folder = fixture.folder + "\\gone";
    const std::string missing_picture = fixture.folder + "\\gone.bmp";
    DialogRun run = RunDialog({},
                              {[&] {
                                   CheckShowsDefaults();
                                   CheckTextsWhole(dpi);
                                   CheckGreyedTextWhole();
                                   CheckAltKeys();
                                   focus = GetDlgCtrlID(GetFocus());
                                   SendMessageW(GetDlgItem(Dialog(), IDC_TEXT1), EM_GETSEL,
                                                reinterpret_cast<WPARAM>(&selection_start),
                                                reinterpret_cast<LPARAM>(&selection_end));
                                   SetItemText(IDC_TEXT1, L"   ");
                                   Click(IDOK);
                               },
                               box_seen, type_and_ok(IDC_TEXT1, missing_folder), box_seen,
                               [&] {
                                   focused.push_back(GetDlgCtrlID(GetFocus()));
                                   SetItemText(IDC_TEXT1, sorvane::Widen(" " + fixture.folder + " "));
                                   Click(IDC_CHECK2);
                                   Click(IDOK);
                               },
                               box_seen, type_and_ok(IDC_TEXT2, missing_picture), box_seen,
                               type_and_ok(IDC_TEXT2, fixture.photo), box_seen,
                               type_and_ok(IDC_TEXT2, fixture.bitmap), box_seen, [&] { Click(IDCANCEL); }},
                              "access denied");
    Check(focus == IDC_TEXT1, "the stereo path has the focus, not control " + std::to_string(focus));
    Check(selection_start == 0 && selection_end == 9, "all of the stereo path is selected");
    const std::vector<std::string> said{
        sorvane::EmptyStereoPathMessage,          sorvane::MissingFolderMessage(missing_folder),
        sorvane::NoSinglePictureMessage,          sorvane::MissingPictureMessage(missing_picture),
        sorvane::NotBitmapMessage(fixture.photo), "The settings cannot be saved: access denied"};
    Check(
        boxes == said, "OK with an empty path, a missing folder, no picture, a missing picture, a JPEG as a "
                       "depth image, and a failed save each say why in a box; said: " +
                           [&] {
                               std::string all;
                               for (const std::string& text : boxes)
                                   all += "[" + text + "] ";
                               return all;
                           }());
    Check(
        focused == std::vector<int>{IDC_TEXT1, IDC_TEXT1, IDC_TEXT2, IDC_TEXT2, IDC_TEXT2},
        "after each refusal the box at fault has the focus: " + [&] {
            std::string all;
            for (int id : focused)
                all += std::to_string(id) + " ";
            return all;
        }());
    Check(run.saved.size() == 1 &&
              run.saved.front() == SaverSettings{true, true, fixture.folder, fixture.bitmap},
          "after the refusals the dialog stayed open, and OK handed on what was typed, trimmed");
    Check(run.result == sorvane::DialogResult::Cancelled && run.saved.size() == 1,
          "after the failed save the dialog stayed open, and Cancel saved nothing");

    // Saved settings shown; the pickers open where they point and over the dialog; Single Bitmap
    // turns the picture on and off; the Alt keys reach their controls; Set To Default puts all
    // back, and OK hands the defaults on.
    const SaverSettings mine{false, true, fixture.folder, fixture.other_picture, true};
    bool shown = false, picture_follows = false, defaults_back = false;
    std::vector<std::string> alt_missed;
    auto unless = [&](bool holds, const char* what) {
        if (!holds)
            alt_missed.push_back(what);
    };
    run = RunDialog(mine, {[&] {
                               shown = ItemText(IDC_TEXT1) == sorvane::Widen(mine.stereo_path) &&
                                       !Checked(IDC_CHECK1) && Checked(IDC_CHECK2) &&
                                       ItemText(IDC_TEXT2) == sorvane::Widen(mine.single_picture) &&
                                       Enabled(IDC_TEXT2) && Enabled(IDC_COMMAND3) && Checked(IDC_CHECK3);
                               Click(IDC_COMMAND2);
                           },
                           LookAtPicker(L"Choose the stereo path", L"marker folder", "the folder picker"),
                           [&] { Click(IDC_COMMAND3); },
                           LookAtPicker(L"Choose the picture for Single Bitmap", L"other.bmp",
                                        "the picture picker, a picture set"),
                           [&] {
                               SetItemText(IDC_TEXT2, L"");
                               Click(IDC_COMMAND3);
                           },
                           LookAtPicker(L"Choose the picture for Single Bitmap", L"depth.bmp",
                                        "the picture picker, no picture set"),
                           [&] { Click(IDC_CHECK2); },
                           [&] {
                               picture_follows = !Enabled(IDC_TEXT2) && !Enabled(IDC_COMMAND3);
                               PressAlt(L'i');
                           },
                           [&] {
                               unless(Checked(IDC_CHECK2), "Alt+I checks Single Bitmap");
                               PressAlt(L'g');
                           },
                           [&] {
                               unless(Checked(IDC_CHECK1), "Alt+G checks Use Greyscale Bitmap");
                               PressAlt(L'p');
                           },
                           [&] {
                               unless(GetDlgCtrlID(GetFocus()) == IDC_TEXT2, "Alt+P goes to the picture");
                               PressAlt(L's');
                           },
                           [&] {
                               unless(GetDlgCtrlID(GetFocus()) == IDC_TEXT1, "Alt+S goes to the stereo path");
                               PressAlt(L'm');
                           },
                           [&] {
                               unless(!Checked(IDC_CHECK3), "Alt+M clears Span monitors");
                               PressAlt(L'd');
                           },
                           [&] {
                               CheckShowsDefaults();
                               defaults_back = true;
                               PressAlt(L'o');
                           }});
    Check(shown, "saved settings are shown as saved");
    Check(picture_follows, "clearing Single Bitmap turns the picture off");
    Check(
        alt_missed.empty(), "Alt keys that did not reach their control: " + [&] {
            std::string all;
            for (const std::string& missed : alt_missed)
                all += missed + "; ";
            return all;
        }());
    Check(defaults_back && run.result == sorvane::DialogResult::Saved && run.saved.size() == 1 &&
              run.saved.front() == SaverSettings{},
          "Set To Default (Alt+D), then OK (Alt+O), saves the defaults");
}

void CheckDialogNotShown()
{
    // A window that is gone cannot own the dialog: it does not open, and the saver says so.
    HWND gone =
        CreateWindowExW(0, L"STATIC", L"gone", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    DestroyWindow(gone);
    const DialogRun run = RunDialog({}, {}, "", reinterpret_cast<std::uintptr_t>(gone));
    Check(run.result == sorvane::DialogResult::NotShown && run.saved.empty(),
          "a dialog that cannot be made is told apart");
}

} // namespace

void RunDialogChecks(double desktop_dpi, DialogChecks which)
{
    CheckDialog(desktop_dpi);
    if (which == DialogChecks::All)
        CheckDialogNotShown();
}

} // namespace checks
