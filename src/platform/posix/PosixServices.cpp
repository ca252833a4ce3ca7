// The services of a POSIX system: folders walked, the local time, pauses, decoding beside the rain.
#include "platform/posix/PosixServices.h"

#include "common/ClockText.h"
#include "platform/pixbuf/PixbufDecoder.h"
#include "platform/walk/PictureWalk.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <dirent.h>
#include <exception>
#include <fcntl.h>
#include <iostream>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace sorvane {

namespace {

class ListingSearch : public DirectorySearch {
  public:
    explicit ListingSearch(std::vector<FolderEntry> entries) : entries_(std::move(entries)) {}

    std::string_view Name() const override { return entries_[index_].name; }
    bool IsFile() const override { return entries_[index_].is_file; }
    bool Next() override
    {
        if (index_ + 1 >= entries_.size())
            return false;
        ++index_;
        return true;
    }

  private:
    std::vector<FolderEntry> entries_;
    std::size_t index_ = 0;
};

} // namespace

std::optional<std::vector<FolderEntry>> ListImageFolder(const std::string& folder, PictureKinds kinds)
{
    DIR* dir = opendir(folder.c_str());
    if (!dir)
        return std::nullopt;
    std::vector<FolderEntry> entries;
    while (dirent* entry = readdir(dir)) {
        std::string name = entry->d_name;
        if (!IsImageName(name, kinds))
            continue;
        // The entry's type from the listing itself where the file system gives it: a stat per
        // entry would be most of the cost of a large folder. Links are followed by stat.
        bool is_file = entry->d_type == DT_REG;
        if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) {
            struct stat info {};
            is_file = fstatat(dirfd(dir), entry->d_name, &info, 0) == 0 && S_ISREG(info.st_mode);
        }
        entries.push_back({std::move(name), is_file});
    }
    closedir(dir);
    std::sort(entries.begin(), entries.end(),
              [](const FolderEntry& a, const FolderEntry& b) { return a.name < b.name; });
    return entries;
}

namespace {

// One folder of a picture walk. The top folder is opened as named, links and all; the folders below
// it only as themselves (O_NOFOLLOW), so that no link to a folder is ever followed.
std::optional<FolderContent> ReadPictureFolder(const std::string& folder, const std::string& relative)
{
    const int fd = relative.empty() ? open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)
                                    : open((folder + '/' + relative).c_str(),
                                           O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    DIR* dir = fdopendir(fd);
    if (!dir) {
        close(fd);
        return std::nullopt;
    }
    FolderContent content;
    struct stat self {};
    if (fstat(fd, &self) == 0)
        content.identity =
            FolderIdentity{static_cast<std::uint64_t>(self.st_dev), static_cast<std::uint64_t>(self.st_ino)};
    while (dirent* entry = readdir(dir)) {
        const char* name = entry->d_name;
        if (name[0] == '.')
            continue; // hidden, and "." and ".."
        // As in ListImageFolder, the type from the listing itself wherever the file system gives it.
        unsigned char type = entry->d_type;
        struct stat info {};
        if (type == DT_UNKNOWN) {
            if (fstatat(fd, name, &info, AT_SYMLINK_NOFOLLOW) != 0)
                continue;
            type = S_ISDIR(info.st_mode)   ? DT_DIR
                   : S_ISREG(info.st_mode) ? DT_REG
                   : S_ISLNK(info.st_mode) ? DT_LNK
                                           : DT_UNKNOWN;
        }
        if (type == DT_DIR)
            content.folders.emplace_back(name);
        else if (!IsImageName(name, PictureKinds::AnyPicture))
            continue;
        else if (type == DT_REG ||
                 (type == DT_LNK && fstatat(fd, name, &info, 0) == 0 && S_ISREG(info.st_mode)))
            content.pictures.emplace_back(name);
    }
    closedir(dir);
    return content;
}

} // namespace

std::optional<std::vector<std::string>> ListPictureFolder(const std::string& folder)
{
    return WalkPictureFolder(
        [&folder](const std::string& relative) { return ReadPictureFolder(folder, relative); }, '/');
}

std::unique_ptr<DirectorySearch> SearchListing(std::vector<FolderEntry> entries)
{
    if (entries.empty())
        return nullptr;
    return std::make_unique<ListingSearch>(std::move(entries));
}

std::string LocalTimeText()
{
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return ClockText(local.tm_hour, local.tm_min, local.tm_sec);
}

std::string PosixServices::ExecutableFolder()
{
    char path[PATH_MAX];
    if (!realpath("/proc/self/exe", path))
        return ".";
    std::string folder = path;
    std::size_t slash = folder.rfind('/');
    return slash == 0 ? "/" : folder.substr(0, slash);
}

std::unique_ptr<DirectorySearch> PosixServices::SearchImages(const std::string& folder, PictureKinds kinds)
{
    if (kinds == PictureKinds::AnyPicture) {
        std::optional<std::vector<std::string>> pictures = ListPictureFolder(folder);
        if (!pictures)
            return nullptr;
        std::vector<FolderEntry> entries;
        entries.reserve(pictures->size());
        for (std::string& name : *pictures)
            entries.push_back({std::move(name), true});
        return SearchListing(std::move(entries));
    }
    auto entries = ListImageFolder(folder, kinds);
    return entries ? SearchListing(std::move(*entries)) : nullptr;
}

RgbaPicture PosixServices::DecodePicture(const PictureRequest& request) { return DecodePictureFile(request); }

RgbaPicture PosixServices::DecodePictureBytes(std::span<const std::uint8_t> bytes,
                                              const PictureRequest& request)
{
    return sorvane::DecodePictureBytes(bytes, request);
}

namespace {

class ThreadWork : public BackgroundWork {
  public:
    explicit ThreadWork(std::function<void()> work) : thread_(std::move(work)) {}
    ~ThreadWork() override { thread_.join(); }

  private:
    std::thread thread_;
};

} // namespace

std::unique_ptr<BackgroundWork> PosixServices::StartInBackground(std::function<void()> work)
{
    try {
        return std::make_unique<ThreadWork>(std::move(work));
    } catch (const std::system_error&) {
        return nullptr; // no thread to be had: the rain's thread does the work when it needs it
    }
}

std::string PosixServices::TimeOfDayText() { return LocalTimeText(); }

void PosixServices::ShowMessage(const std::string& text, const std::string& caption)
{
    std::cerr << caption << ": " << text << "\n";
    ShowOnScreen(text, caption);
}

void PosixServices::ReportRunTimeError(const std::string& text)
{
    std::cerr << "sorvane: run-time error: " << text << "\n";
    ShowOnScreen("Run-time error: " + text, ProgramTitle);
}

void PosixServices::Note(const std::string& text) { std::cerr << "sorvane: " << text << "\n"; }

void PosixServices::ShowOnScreen(const std::string& text, const std::string& caption)
{
    if (!sink_)
        return;
    try {
        sink_(text, caption);
    } catch (const std::exception& error) {
        // The message is on stderr already; say why it is not on screen too.
        std::cerr << "sorvane: run-time error: " << error.what() << "\n";
    }
}

void PosixServices::Pause(int milliseconds)
{
    timespec delay{milliseconds / 1000, (milliseconds % 1000) * 1000000L};
    while (nanosleep(&delay, &delay) == -1 && errno == EINTR) {
    }
}

} // namespace sorvane
