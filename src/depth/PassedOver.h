// The pictures that could not be used, remembered while their files stay as they were, so that
// the clock's pick passes over each without trying it again and the output names it once.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace sorvane {

// What tells a file changed: its size and modification time.
struct FileStamp {
    std::uintmax_t size = 0;
    std::int64_t modified = 0;
    bool operator==(const FileStamp&) const = default;
};

// nullopt when the file cannot be looked at (gone, a name that is not UTF-8, ...).
std::optional<FileStamp> StampOfFile(const std::string& path);

class PassedOver {
  public:
    // True when the picture failed before and its file still has the stamp it had then.
    bool Holds(const std::string& path) const;
    // Remembers the failure with the stamp its file had before it was tried.
    void Remember(const std::string& path, std::optional<FileStamp> stamp, const std::string& reason);
    // True when the picture failed before, whatever its file is like now.
    bool Knows(const std::string& path) const { return failed_.count(path) > 0; }
    // The picture can be used again.
    void Forget(const std::string& path) { failed_.erase(path); }
    // Why the picture failed, "" when it did not.
    std::string Reason(const std::string& path) const;
    // Forgets every picture for which keep answers false (those gone from the folder).
    template <typename Keep> void KeepOnly(const Keep& keep)
    {
        std::erase_if(failed_, [&keep](const auto& entry) { return !keep(entry.first); });
    }
    bool Empty() const { return failed_.empty(); }

  private:
    struct Failure {
        std::optional<FileStamp> stamp;
        std::string reason;
    };
    std::map<std::string, Failure> failed_;
};

} // namespace sorvane
