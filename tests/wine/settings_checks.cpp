// The settings checks, run by win32_checks.
#include "SettingsChecks.h"

#include "Checks.h"
#include "depth/BmpLoader.h"
#include "depth/DepthMap.h"
#include "depth/SampleImages.h"
#include "platform/platform.h"
#include "platform/win32/SettingsStore.h"
#include "platform/win32/WideText.h"
#include "platform/win32/Win32Services.h"
#include "platform/win32/resource.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <string>
#include <vector>

namespace checks {

namespace {

using sorvane::SaverSettings;

// Names in several scripts, with a character outside the basic plane (two UTF-16 units).
const std::string NonAsciiName = sorvane::Narrow(L"Tiefe \u00fcber \u6df1\u5ea6 \U0001F327");

// The process id gives each run its own key, so two runs at the same time don't overwrite each
// other's values.
std::string ScratchKey() { return "Software\\Sorvane-checks-" + std::to_string(GetCurrentProcessId()); }

// Deletes the key with everything below it. The result is ignored, so a key that doesn't exist yet
// is no failure.
void DeleteKey(const std::string& key) { RegDeleteTreeW(HKEY_CURRENT_USER, sorvane::Widen(key).c_str()); }

// The cases are saved one after another into the same key with no delete between them, so each
// save must also replace whatever the one before left, down to an empty path over a filled one.
void CheckRoundTrip()
{
    const std::string key = ScratchKey();
    // An earlier process with the same id may have stopped before its own clean-up; a leftover key
    // would spoil the check of the defaults.
    DeleteKey(key);
    Check(sorvane::LoadSettings(key) == SaverSettings{}, "with nothing saved, the defaults");

    const SaverSettings cases[] = {
        {},
        {false, true, "C:\\My Depth Images", "C:\\My Pictures\\a photo.jpg", true},
        {true, false, "%USERPROFILE%\\Pictures\\Depth", "%USERPROFILE%\\x.bmp"},
        {false, false, "D:\\" + NonAsciiName, "D:\\" + NonAsciiName + "\\\xc3\xa9t\xc3\xa9.png"},
        {true, true, std::string(2000, 'x'), "", true},
    };
    for (const SaverSettings& settings : cases) {
        const std::string error = sorvane::SaveSettings(settings, key);
        Check(error.empty(), "saving " + settings.stereo_path.substr(0, 40) + ": " + error);
        Check(sorvane::LoadSettings(key) == settings, "round trip of " + settings.stereo_path.substr(0, 40));
    }

    // A value of another type than the saver writes (edited by hand) counts as missing.
    HKEY handle = nullptr;
    // Opens the key without creating it: it exists because the saves above wrote to it.
    RegOpenKeyExW(HKEY_CURRENT_USER, sorvane::Widen(key).c_str(), 0, KEY_SET_VALUE, &handle);
    // The size is in bytes: one UTF-16 unit for the digit and one for the terminator, 2 x 2 = 4.
    RegSetValueExW(handle, L"UseGreyscaleBitmap", 0, REG_SZ, reinterpret_cast<const BYTE*>(L"0"), 4);
    const DWORD number = 7;
    RegSetValueExW(handle, L"StereoPath", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number),
                   sizeof number);
    RegCloseKey(handle);
    const SaverSettings odd = sorvane::LoadSettings(key);
    // The last case left all three flags true. Read as a number, the text "0" would turn
    // use_greyscale_bitmap false, while single_bitmap must still come back as saved.
    Check(odd.use_greyscale_bitmap && odd.stereo_path == sorvane::DefaultStereoPath && odd.single_bitmap,
          "values of another type are taken as missing, the others still read");
    DeleteKey(key);
}

void CheckStereoPaths()
{
    SetEnvironmentVariableW(L"SORVANE_CHECKS", sorvane::Widen("C:\\" + NonAsciiName).c_str());
    // A real variable of this name, with another value, tells the two meanings apart: a path that
    // is just %Default% gives the folder passed in, while %Default%\more is expanded from the
    // environment.
    SetEnvironmentVariableW(L"Default", L"C:\\not the default");
    const std::string folder = "C:\\saver\\SorvaneBMP";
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
    // A null value removes the variable, so the checks that run later in this process don't see
    // it.
    SetEnvironmentVariableW(L"Default", nullptr);
}

// A folder and a depth image whose names are outside every code page: the search lists the name,
// and the loader reads the file, both by UTF-8 paths.
void CheckNonAsciiFiles()
{
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    // GetTempPathW returns a path ending in a backslash, so the folder's name follows directly.
    const std::string folder = sorvane::Narrow(temp) + "sorvane-" + NonAsciiName;
    const std::string name = sorvane::Narrow(L"k\u00fcgel \u7403.bmp");
    CreateDirectoryW(sorvane::Widen(folder).c_str(), nullptr);
    const std::vector<std::uint8_t> bmp = sorvane::MakeSampleImages().front().bmp;
    const std::wstring file = sorvane::Widen(folder + "\\" + name);
    HANDLE handle =
        CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD written = 0;
    WriteFile(handle, bmp.data(), static_cast<DWORD>(bmp.size()), &written, nullptr);
    // The file was opened with no sharing, so it must be closed before the loader can open it.
    CloseHandle(handle);

    sorvane::Win32Services services;
    auto search = services.SearchImages(folder, sorvane::PictureKinds::DepthBitmaps);
    Check(search && search->Name() == name, "the search names a file outside the code page in UTF-8");
    // Ends the search before the folder is removed, as a directory handle still open could keep
    // the folder in place.
    search.reset();
    // An exception becomes a failed check here, so the clean-up below still runs.
    try {
        const sorvane::DepthMap map = sorvane::LoadDepthMap(folder + "\\" + name);
        Check(map.Width == 256 && map.Height == 256, "the loader reads a file outside the code page");
    } catch (const std::exception& error) {
        Check(false, std::string("the loader reads a file outside the code page: ") + error.what());
    }
    // The file goes first, because RemoveDirectoryW only removes an empty folder.
    DeleteFileW(file.c_str());
    RemoveDirectoryW(sorvane::Widen(folder).c_str());
}

} // namespace

// The dpi matters only to the dialog checks; the other three work on the registry, the environment
// and files.
void RunSettingsChecks(double desktop_dpi)
{
    CheckRoundTrip();
    CheckStereoPaths();
    CheckNonAsciiFiles();
    RunDialogChecks(desktop_dpi, DialogChecks::All);
}

} // namespace checks
