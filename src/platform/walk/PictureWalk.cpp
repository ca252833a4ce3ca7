// The walk over a picture folder and its subfolders.
#include "platform/walk/PictureWalk.h"

#include <algorithm>
#include <set>

namespace sorvane {

namespace {

bool Hidden(const std::string& name) { return name.empty() || name.front() == '.'; }

class Walk {
  public:
    Walk(const FolderReader& read, char separator) : read_(read), separator_(separator) {}

    void Take(FolderContent content, const std::string& relative, int depth)
    {
        if (content.identity && !seen_.insert(*content.identity).second)
            return;
        const std::string prefix = relative.empty() ? "" : relative + separator_;
        std::sort(content.pictures.begin(), content.pictures.end());
        for (const std::string& name : content.pictures)
            if (!Hidden(name))
                pictures_.push_back(prefix + name);
        if (depth == PictureFolderDepth)
            return;
        std::sort(content.folders.begin(), content.folders.end());
        for (const std::string& name : content.folders) {
            if (Hidden(name))
                continue;
            const std::string below = prefix + name;
            if (std::optional<FolderContent> inner = read_(below))
                Take(std::move(*inner), below, depth + 1);
        }
    }

    std::vector<std::string> Pictures() { return std::move(pictures_); }

  private:
    const FolderReader& read_;
    char separator_;
    std::set<FolderIdentity> seen_;
    std::vector<std::string> pictures_;
};

} // namespace

std::optional<std::vector<std::string>> WalkPictureFolder(const FolderReader& read, char separator)
{
    std::optional<FolderContent> top = read("");
    if (!top)
        return std::nullopt;
    Walk walk(read, separator);
    walk.Take(std::move(*top), "", 0);
    return walk.Pictures();
}

} // namespace sorvane
