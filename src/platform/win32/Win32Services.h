// Win32 services: the executable's folder, the "*.bmp" directory search, the local clock, Sleep
// and message boxes, on the real Windows calls.
#pragma once

#include "platform/platform.h"

#include <string>
#include <string_view>

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

namespace sorvane {

// The folder part of a module path: the path up to its last backslash, which is kept for a drive
// root ("C:\sorvane.scr" gives "C:\"). A path without a backslash gives ".".
std::string FolderOfModulePath(std::string_view path);

class Win32Services : public Services {
  public:
    // Message boxes are owned by this window (the rain's own, which may be topmost and would
    // otherwise cover them); null until there is one.
    void SetOwnerWindow(HWND owner) { owner_ = owner; }

    std::string ExecutableFolder() override;
    char PathSeparator() const override { return '\\'; }
    std::unique_ptr<DirectorySearch> SearchImages(const std::string& folder) override;
    std::string TimeOfDayText() override;
    void ShowMessage(const std::string& text, const std::string& caption) override;
    void ReportRunTimeError(const std::string& text) override;
    void Pause(int milliseconds) override;

  private:
    HWND owner_ = nullptr;
};

} // namespace sorvane
