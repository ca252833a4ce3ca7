// What sorvane-tool asks of the system it runs on, one file a system: LinuxTool.cpp (gdk-pixbuf,
// the FreeType canvas, stb's PNG writer) and WindowsTool.cpp (WIC, the saver's GDI drawing into a
// DIB section). Everything else of the tool is the same everywhere.
#pragma once

#include "common/ClockText.h"
#include "common/Density.h"
#include "platform/platform.h"

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace sorvane::tool {

// The command line's words after the program's name, in UTF-8.
std::vector<std::string> CommandWords(int argc, char** argv);

// A file opened for writing in binary by its UTF-8 name; nullptr, errno set, when it cannot be.
std::FILE* OpenForWriting(const std::string& path);

// The Linux saver's settings file of this user; empty where there is none to be had. Windows
// keeps the saver's settings in the registry, edited in its Settings dialog.
std::string SettingsFilePath();
// Its text, nullopt while there is no such file; throws std::runtime_error naming it when it
// cannot be read or written.
std::optional<std::string> ReadSettings(const std::string& path);
void WriteSettings(const std::string& path, const std::string& text);

// A window with no screen that the rain runs on, at a density, whose picture is saved as a PNG.
class RenderWindow {
  public:
    virtual ~RenderWindow() = default;
    virtual Form1& Window() = 0;
    // An RGB PNG of the picture drawn so far; throws std::runtime_error naming the file.
    virtual void SavePng(const std::string& path) = 0;
};
std::unique_ptr<RenderWindow> MakeRenderWindow(int width, int height, Density density);

// The system's services for a headless run: a virtual clock for the time of day and the pause,
// and the saver's messages kept for the tool's own report.
template <class SystemServices> class RenderServices : public SystemServices {
  public:
    RenderServices(long start_milliseconds_of_day, std::string& message)
        : clock_(start_milliseconds_of_day), message_(message)
    {
    }

    std::string TimeOfDayText() override { return clock_.Text(); }
    void Pause(int milliseconds) override { clock_.Advance(milliseconds); }
    void ShowMessage(const std::string& text, const std::string&) override { message_ = text; }
    void ReportRunTimeError(const std::string& text) override { message_ = text; }

  private:
    VirtualClock clock_;
    std::string& message_;
};
std::unique_ptr<Services> MakeRenderServices(long start_milliseconds_of_day, std::string& message);

} // namespace sorvane::tool
