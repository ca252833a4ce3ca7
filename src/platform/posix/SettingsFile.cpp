// The user's settings file on a POSIX system.
#include "platform/posix/SettingsFile.h"

#include "app/SettingsText.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <system_error>

namespace sorvane {

std::string UserSettingsFile()
{
    // The base directory rules: a relative value is to be ignored.
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (config && config[0] == '/')
        return std::string(config) + "/sorvane/sorvane.conf";
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/')
        return std::string(home) + "/.config/sorvane/sorvane.conf";
    return "";
}

SettingsFileText ReadSettingsFile(const std::string& path)
{
    SettingsFileText file{path, std::nullopt, ""};
    if (path.empty())
        return file;
    const int descriptor = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) {
        if (errno != ENOENT)
            file.error = "cannot read " + path + ": " + std::strerror(errno);
        return file;
    }
    std::string text;
    char buffer[4096];
    while (text.size() <= LargestSettingsText) {
        const ssize_t got = read(descriptor, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            file.error = "cannot read " + path + ": " + std::strerror(errno);
            break;
        }
        if (got == 0)
            break;
        text.append(buffer, static_cast<std::size_t>(got));
    }
    close(descriptor);
    if (file.error.empty())
        file.text = std::move(text);
    return file;
}

void WriteSettingsFile(const std::string& path, const std::string& text)
{
    const auto fail = [&path](const std::string& why) {
        throw std::runtime_error("cannot write " + path + ": " + why);
    };
    // A file linked from elsewhere (a folder of dotfiles) is written where the link leads, and
    // keeps its mode.
    std::error_code error;
    std::filesystem::path target = path;
    if (std::filesystem::is_symlink(std::filesystem::symlink_status(target, error))) {
        target = std::filesystem::weakly_canonical(target, error);
        if (error)
            fail(error.message());
    }
    std::filesystem::create_directories(target.parent_path(), error);
    if (error)
        fail("cannot make " + target.parent_path().string() + ": " + error.message());
    mode_t mode = 0644;
    struct stat old {};
    if (stat(target.c_str(), &old) == 0)
        mode = old.st_mode & 07777;

    const std::string temporary = target.string() + ".new";
    const int descriptor = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
    if (descriptor < 0)
        fail(std::strerror(errno));
    std::size_t written = 0;
    int failure = 0;
    while (written < text.size() && failure == 0) {
        const ssize_t put = write(descriptor, text.data() + written, text.size() - written);
        if (put >= 0)
            written += static_cast<std::size_t>(put);
        else if (errno != EINTR)
            failure = errno;
    }
    if (failure == 0 && fsync(descriptor) != 0)
        failure = errno;
    if (close(descriptor) != 0 && failure == 0)
        failure = errno;
    if (failure == 0 && rename(temporary.c_str(), target.c_str()) != 0)
        failure = errno;
    if (failure != 0) {
        unlink(temporary.c_str());
        fail(std::strerror(failure));
    }
}

} // namespace sorvane
