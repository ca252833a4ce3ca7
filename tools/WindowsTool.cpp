// sorvane-tool on Windows: pictures by WIC, the render drawn as the saver's window draws (GDI, into
// a DIB section), its PNG by WIC. Words and paths come from the wide command line, so that any
// name comes through.
#include "tools/ToolPlatform.h"

#include "platform/win32/DibForm.h"
#include "platform/win32/WicEncoder.h"
#include "platform/win32/WideText.h"
#include "platform/win32/Win32Services.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include <stdexcept>

namespace sorvane::tool {

namespace {

class DibRenderWindow : public RenderWindow {
  public:
    DibRenderWindow(int width, int height, Density density) : form_(width, height)
    {
        form_.SetDensity(density);
    }

    Form1& Window() override { return form_; }

    void SavePng(const std::string& path) override
    {
        WritePngFile(path, form_.PixelWidth(), form_.PixelHeight(), form_.Pixels());
    }

  private:
    DibForm form_;
};

} // namespace

std::vector<std::string> CommandWords(int, char**)
{
    int count = 0;
    wchar_t** words = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::string> result;
    for (int i = 1; words && i < count; ++i)
        result.push_back(Narrow(words[i]));
    LocalFree(words);
    return result;
}

std::FILE* OpenForWriting(const std::string& path) { return _wfopen(Widen(path).c_str(), L"wb"); }

std::string SettingsFilePath() { return ""; }

std::optional<std::string> ReadSettings(const std::string&) { return std::nullopt; }

void WriteSettings(const std::string& path, const std::string&)
{
    throw std::runtime_error("cannot write " + path + ": there is no settings file on Windows");
}

std::unique_ptr<RenderWindow> MakeRenderWindow(int width, int height, Density density)
{
    return std::make_unique<DibRenderWindow>(width, height, density);
}

std::unique_ptr<Services> MakeRenderServices(long start_milliseconds_of_day, std::string& message)
{
    return std::make_unique<RenderServices<Win32Services>>(start_milliseconds_of_day, message);
}

} // namespace sorvane::tool
