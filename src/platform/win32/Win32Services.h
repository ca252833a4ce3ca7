// Win32 services: the executable's folder, the directory search, pictures decoded by WIC, work
// on a thread, the local clock, Sleep and message boxes, on the real Windows calls.
#pragma once

#include "platform/platform.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

namespace sorvane {

// The folder part of a module path: the path up to its last backslash, which is kept for a drive
// root ("C:\sorvane.scr" gives "C:\"). A path without a backslash gives ".".
std::string FolderOfModulePath(std::string_view path);

// Runs run and returns its exit code; any exception that escapes it, of whatever type, is
// reported as a run-time error through services and gives ExitRunTimeError.
int RunReportingFailures(Services& services, const std::function<int()>& run);

class Win32Services : public Services {
  public:
    // Where a message shown in place of a box goes; returns when the message has been seen out.
    using MessageSurface = std::function<void(const std::string& text)>;

    // Message boxes are owned by this window (an HWND: the rain's own, which may be topmost and
    // would otherwise cover them); 0 until there is one.
    void SetOwnerWindow(std::uintptr_t owner)
    {
        owner_ = [owner] { return owner; };
    }
    // The same for a window that changes while the program runs (the primary monitor's), asked
    // each time a box opens.
    void FollowOwnerWindow(std::function<std::uintptr_t()> owner) { owner_ = std::move(owner); }
    // From now on messages and run-time errors open no box: their text goes to surface.
    void ShowMessagesIn(MessageSurface surface) { surface_ = std::move(surface); }

    std::string ExecutableFolder() override;
    char PathSeparator() const override { return '\\'; }
    std::unique_ptr<DirectorySearch> SearchImages(const std::string& folder, PictureKinds kinds) override;
    RgbaPicture DecodePicture(const PictureRequest& request) override;
    RgbaPicture DecodePictureBytes(std::span<const std::uint8_t> bytes,
                                   const PictureRequest& request) override;
    std::unique_ptr<BackgroundWork> StartInBackground(std::function<void()> work) override;
    std::string TimeOfDayText() override;
    void ShowMessage(const std::string& text, const std::string& caption) override;
    void ReportRunTimeError(const std::string& text) override;
    // A saver has no console: on the error output, where a log or Wine's console catches it, and
    // on the debugger's output (DebugView), never on screen.
    void Note(const std::string& text) override;
    void Pause(int milliseconds) override;

  private:
    std::uintptr_t Owner() const { return owner_ ? owner_() : 0; }

    std::function<std::uintptr_t()> owner_;
    MessageSurface surface_;
};

} // namespace sorvane
