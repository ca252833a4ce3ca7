// The checks that need no window, run by win32_checks.
#include "PlainChecks.h"

#include "Checks.h"
#include "app/Main.h"
#include "app/Options.h"
#include "common/ClockText.h"
#include "platform/win32/SaverCommandLine.h"
#include "platform/win32/Win32Form.h"
#include "platform/win32/Win32Services.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <algorithm>
#include <climits>
#include <string>
#include <utility>
#include <vector>

namespace checks {

namespace {

void CheckPaths()
{
    const std::pair<const char*, const char*> cases[] = {
        {"C:\\sorvane.scr", "C:\\"},
        {"C:\\Windows\\System32\\sorvane.scr", "C:\\Windows\\System32"},
        {"\\\\server\\share\\sorvane.scr", "\\\\server\\share"},
        {"sorvane.scr", "."},
    };
    for (auto [path, folder] : cases)
        Check(sorvane::FolderOfModulePath(path) == folder, std::string("folder of ") + path);

    sorvane::Win32Services services;
    std::string folder = services.ExecutableFolder();
    DWORD attributes = GetFileAttributesA((folder + "\\win32_checks.exe").c_str());
    Check(attributes != INVALID_FILE_ATTRIBUTES, "ExecutableFolder holds the program: " + folder);
    Check(sorvane::InitImageFolder(services) == folder + "\\SorvaneBMP", "InitImageFolder");
}

std::string MakeTempFolder()
{
    char base[MAX_PATH];
    GetTempPathA(MAX_PATH, base);
    std::string folder = std::string(base) + "sorvane-checks-" + std::to_string(GetCurrentProcessId());
    CreateDirectoryA(folder.c_str(), nullptr);
    return folder;
}

void CheckSearch()
{
    sorvane::Win32Services services;
    std::string folder = MakeTempFolder();
    Check(services.SearchImages(folder, sorvane::PictureKinds::DepthBitmaps) == nullptr,
          "an empty folder gives no search");
    Check(services.SearchImages(folder + "\\missing", sorvane::PictureKinds::DepthBitmaps) == nullptr,
          "a missing folder gives no search");

    for (const char* name : {"b.bmp", "A.BMP", "notes.txt"}) {
        HANDLE file = CreateFileA((folder + "\\" + name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
        CloseHandle(file);
    }
    CreateDirectoryA((folder + "\\dir.bmp").c_str(), nullptr);

    std::vector<std::pair<std::string, bool>> seen;
    auto search = services.SearchImages(folder, sorvane::PictureKinds::DepthBitmaps);
    Check(search != nullptr, "a folder with images gives a search");
    if (search) {
        do {
            seen.emplace_back(std::string(search->Name()), search->IsFile());
        } while (search->Next());
        Check(!seen.empty() && search->Name() == seen.back().first, "the search stays on its last entry");
    }
    std::sort(seen.begin(), seen.end());
    std::vector<std::pair<std::string, bool>> expected = {
        {"A.BMP", true}, {"b.bmp", true}, {"dir.bmp", false}};
    Check(seen == expected, "the search lists the .bmp entries and tells folders from files");
    search.reset();

    // The search must be closed: only then can the folder be removed.
    for (const char* name : {"b.bmp", "A.BMP", "notes.txt"})
        DeleteFileA((folder + "\\" + name).c_str());
    RemoveDirectoryA((folder + "\\dir.bmp").c_str());
    Check(RemoveDirectoryA(folder.c_str()) != FALSE, "the folder can be removed after the search");
}

void CheckClock()
{
    const std::pair<std::string, std::string> clocks[] = {
        {sorvane::ClockText(9, 5, 7), "9:05:07"},
        {sorvane::ClockText(21, 0, 59), "21:00:59"},
        {sorvane::ClockText(0, 0, 0), "0:00:00"},
    };
    for (const auto& [text, expected] : clocks)
        Check(text == expected, "clock text " + expected + " came out " + text);
}

void CheckCommandLine()
{
    using sorvane::SaverMode;
    struct Case {
        const char* line;
        std::vector<std::string> words;
        SaverMode mode;
        std::uintptr_t window;
        double scale; // 0: none
        bool usage_error;
    };
    const Case cases[] = {
        {"", {}, SaverMode::Show, 0, 0, false},
        {"/s", {"/s"}, SaverMode::Show, 0, 0, false},
        {"  /p   1234 ", {"/p", "1234"}, SaverMode::Preview, 1234, 0, false},
        {"/p:1234 -scale 2", {"/p:1234", "-scale", "2"}, SaverMode::Preview, 1234, 2, false},
        {"-scale 1.5 /p 99", {"-scale", "1.5", "/p", "99"}, SaverMode::Preview, 99, 1.5, false},
        {"/S /Scale 3", {"/S", "/Scale", "3"}, SaverMode::Show, 0, 3, false},
        {"--SCALE \"0.5\" /c", {"--SCALE", "0.5", "/c"}, SaverMode::Configure, 0, 0.5, false},
        {"/s -scale 4 -scale 1", {"/s", "-scale", "4", "-scale", "1"}, SaverMode::Show, 0, 1, false},
        {"\"a b\"\"c\" \"\"", {"a bc", ""}, SaverMode::Show, 0, 0, false},
        {"/s -scale 0", {"/s", "-scale", "0"}, SaverMode::Show, 0, 0, true},
        {"/s -scale -1", {"/s", "-scale", "-1"}, SaverMode::Show, 0, 0, true},
        {"/s -scale abc", {"/s", "-scale", "abc"}, SaverMode::Show, 0, 0, true},
        {"/s -scale 9", {"/s", "-scale", "9"}, SaverMode::Show, 0, 0, true},
        {"/s -scale", {"/s", "-scale"}, SaverMode::Show, 0, 0, true},
        {"-scales 2", {"-scales", "2"}, SaverMode::Show, 0, 0, false},
    };
    for (const Case& item : cases) {
        const std::vector<std::string> words = sorvane::SplitCommandLine(item.line);
        Check(words == item.words, std::string("words of [") + item.line + "]");
        const sorvane::Options options = sorvane::ReadOptions(words, sorvane::Platform::Windows);
        Check(options.mode == item.mode && options.window == item.window,
              std::string("switch of [") + item.line + "]: window " + std::to_string(options.window));
        Check(options.scale.value_or(0) == item.scale && options.error.empty() != item.usage_error,
              std::string("scale of [") + item.line + "]: " + options.error);
    }
    Check(sorvane::ReadOptions({"/s", "-scale", "abc"}, sorvane::Platform::Windows).error ==
              "\"abc\" is not a scale: -scale takes a number from 0.5 to 4 (the display's density over 96 "
              "dpi), as in -scale 2",
          "a bad scale says what the option takes");
}

} // namespace

void RunPlainChecks()
{
    CheckPaths();
    CheckSearch();
    CheckClock();
    CheckCommandLine();
}

} // namespace checks
