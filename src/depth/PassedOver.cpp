// The pictures passed over, and the file stamps that tell when to try them again.
#include "depth/PassedOver.h"

#include "common/Utf8Path.h"

#include <filesystem>

namespace sorvane {

std::optional<FileStamp> StampOfFile(const std::string& path)
{
    std::filesystem::path file;
    try {
        file = PathFromUtf8(path);
    } catch (const std::exception&) {
        return std::nullopt;
    }
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(file, error);
    if (error)
        return std::nullopt;
    const auto modified = std::filesystem::last_write_time(file, error);
    if (error)
        return std::nullopt;
    return FileStamp{size, static_cast<std::int64_t>(modified.time_since_epoch().count())};
}

bool PassedOver::Holds(const std::string& path) const
{
    const auto found = failed_.find(path);
    return found != failed_.end() && found->second.stamp == StampOfFile(path);
}

void PassedOver::Remember(const std::string& path, std::optional<FileStamp> stamp, const std::string& reason)
{
    failed_.insert_or_assign(path, Failure{stamp, reason});
}

std::string PassedOver::Reason(const std::string& path) const
{
    const auto found = failed_.find(path);
    return found == failed_.end() ? "" : found->second.reason;
}

} // namespace sorvane
