// POSIX services: the image-folder listing (the folder's subfolders too, for pictures of any kind), the local
// time of day, the executable's folder, a real pause, pictures decoded by gdk-pixbuf, work on a thread beside
// the rain, and messages on stderr and on the screen of whichever window plugs itself in. Stands in for the
// kernel's directory search, Sleep, WIC and the message box where there is no Windows. Dependencies: POSIX,
// Linux's /proc/self/exe, the pixbuf back end.
#pragma once

#include "platform/platform.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace sorvane {

struct FolderEntry {
    std::string name;
    bool is_file = false;
};

// The entries of folder whose names the kinds take (IsImageName: ".bmp" without regard to case
// for the depth images), in byte order of their names; nullopt when the folder cannot be read.
// An entry is a file when it (or what its link leads to) is a regular file: folders, devices,
// pipes and broken links are not.
std::optional<std::vector<FolderEntry>> ListImageFolder(const std::string& folder,
                                                        PictureKinds kinds = PictureKinds::DepthBitmaps);

// The pictures of folder and of its subfolders (WalkPictureFolder: PictureFolderDepth levels below
// it, hidden names left out), named relative to folder with '/' between names; nullopt when folder
// cannot be read. Links to pictures are followed wherever they lead; links to folders never are.
std::optional<std::vector<std::string>> ListPictureFolder(const std::string& folder);

// A DirectorySearch over a listing made once at its start.
std::unique_ptr<DirectorySearch> SearchListing(std::vector<FolderEntry> entries);

// The local time of day as "H:MM:SS", 24-hour.
std::string LocalTimeText();

class PosixServices : public Services {
  public:
    // Shows a message on screen and returns once it is over.
    using MessageSink = std::function<void(const std::string& text, const std::string& caption)>;

    // Messages and run-time errors go to stderr, and then to the sink while one is plugged in (a
    // window that can show them); an empty sink unplugs it.
    void SetMessageSink(MessageSink sink) { sink_ = std::move(sink); }

    std::string ExecutableFolder() override;
    char PathSeparator() const override { return '/'; }
    std::unique_ptr<DirectorySearch> SearchImages(const std::string& folder, PictureKinds kinds) override;
    RgbaPicture DecodePicture(const PictureRequest& request) override;
    RgbaPicture DecodePictureBytes(std::span<const std::uint8_t> bytes,
                                   const PictureRequest& request) override;
    std::unique_ptr<BackgroundWork> StartInBackground(std::function<void()> work) override;
    std::string TimeOfDayText() override;
    void ShowMessage(const std::string& text, const std::string& caption) override;
    void ReportRunTimeError(const std::string& text) override;
    // On stderr alone.
    void Note(const std::string& text) override;
    void Pause(int milliseconds) override;

  private:
    void ShowOnScreen(const std::string& text, const std::string& caption);

    MessageSink sink_;
};

// Plugs a window's way of showing messages into the services for as long as it lives; after it,
// messages go to stderr alone.
class MessageSinkScope {
  public:
    MessageSinkScope(PosixServices& services, PosixServices::MessageSink sink) : services_(services)
    {
        services_.SetMessageSink(std::move(sink));
    }
    ~MessageSinkScope() { services_.SetMessageSink(nullptr); }
    MessageSinkScope(const MessageSinkScope&) = delete;
    MessageSinkScope& operator=(const MessageSinkScope&) = delete;

  private:
    PosixServices& services_;
};

} // namespace sorvane
