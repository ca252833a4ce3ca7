// The clock's pick in pictures mode, passing over the pictures that cannot be used.
#include "depth/PicturePicker.h"
#include "depth/ImagePicker.h"

#include "common/Ending.h"

#include <set>
#include <string_view>
#include <unordered_set>

namespace sorvane {

namespace {

constexpr const char* KindsTaken = "PNG, JPEG, GIF, BMP, TIFF or HEIC";

// The stem of a name: up to its last dot.
std::string_view Stem(std::string_view name)
{
    const std::size_t dot = name.rfind('.');
    return dot == std::string_view::npos ? name : name.substr(0, dot);
}

// IsDepthFileOfAnother for every name at once, through the stems of all of them, as a folder may
// hold a depth file beside each of thousands of photos: NAME-depth.png, .jpg or .jpeg (its
// extension in any letter case) where another name is NAME with an extension.
std::vector<bool> DepthFilesAmong(const std::vector<std::string>& names)
{
    std::unordered_set<std::string_view> stems;
    for (const std::string& name : names)
        if (name.rfind('.') != std::string::npos)
            stems.insert(Stem(name));
    std::vector<bool> depth(names.size(), false);
    for (std::size_t i = 0; i < names.size(); ++i) {
        const std::string_view stem = Stem(names[i]);
        if (stem.size() == names[i].size() || !stem.ends_with("-depth"))
            continue;
        std::string extension = names[i].substr(stem.size() + 1);
        for (char& ch : extension)
            ch = static_cast<char>(ch >= 'A' && ch <= 'Z' ? ch - 'A' + 'a' : ch);
        depth[i] = (extension == "png" || extension == "jpg" || extension == "jpeg") &&
                   stems.count(stem.substr(0, stem.size() - 6)) > 0;
    }
    return depth;
}

// Hidden names and anything but a file are never candidates, in a subfolder as in the folder.
bool IsCandidate(const DirectorySearch& search, char separator)
{
    const std::string_view name = search.Name();
    const std::size_t last = name.find_last_of(std::string{separator, '/'});
    const std::string_view own = last == std::string_view::npos ? name : name.substr(last + 1);
    return !own.empty() && own.front() != '.' && search.IsFile();
}

[[noreturn]] void NoPictures(Services& services, const std::string& message)
{
    services.ShowMessage(message, ProgramTitle);
    throw ProgramEnd{ExitNoImages};
}

} // namespace

std::string NoPicturesMessage(const std::string& folder)
{
    return "No pictures found in the folder " + folder +
           " or its subfolders: please place at least one picture there (" + KindsTaken +
           "), or choose another folder";
}

std::string NoUsablePicturesMessage(const std::string& folder, int pictures, const std::string& reason)
{
    return "None of the " + std::to_string(pictures) + (pictures == 1 ? " picture" : " pictures") +
           " in the folder " + folder + " or its subfolders can be shown (" + reason +
           "): please place at least one picture there that can be (" + KindsTaken +
           "), or choose another folder";
}

std::vector<std::string> ListPictures(const std::string& folder, Services& services)
{
    std::vector<std::string> listed;
    if (auto search = services.SearchImages(folder, PictureKinds::AnyPicture)) {
        do {
            if (IsCandidate(*search, services.PathSeparator()))
                listed.emplace_back(search->Name());
        } while (search->Next());
    }
    // cat-depth.png beside cat.jpg is the depth of cat.jpg, not a picture of its own.
    const std::vector<bool> depth_files = DepthFilesAmong(listed);
    std::vector<std::string> pictures;
    pictures.reserve(listed.size());
    for (std::size_t i = 0; i < listed.size(); ++i)
        if (!depth_files[i])
            pictures.push_back(std::move(listed[i]));
    return pictures;
}

PicturePick PickPicture(const std::string& folder, Services& services, Random& random, PictureCache& pictures,
                        PictureFit fit)
{
    ReseedFromClock(services, random);
    const char separator = services.PathSeparator();
    const std::vector<std::string> listed = ListPictures(folder, services);
    if (listed.empty())
        NoPictures(services, NoPicturesMessage(folder));
    const auto path_of = [&](const std::string& name) { return folder + separator + name; };

    // Passed over before and unchanged since: not tried again. Gone from the folder: forgotten.
    PassedOver& passed = pictures.Passed();
    std::vector<std::string> candidates;
    if (passed.Empty()) {
        candidates = listed;
    } else {
        std::set<std::string> met;
        for (const std::string& name : listed) {
            const std::string path = path_of(name);
            if (passed.Knows(path)) {
                met.insert(path);
                if (passed.Holds(path))
                    continue;
            }
            candidates.push_back(name);
        }
        passed.KeepOnly([&met](const std::string& path) { return met.count(path) > 0; });
    }

    const int second = ReadClock(services.TimeOfDayText()).seconds;
    while (!candidates.empty()) {
        const auto chosen = candidates.begin() + PickIndex(second, static_cast<int>(candidates.size()));
        const std::string path = path_of(*chosen);
        // The stamp before the decoding: a file changed meanwhile is tried again next time.
        const std::optional<FileStamp> stamp = StampOfFile(path);
        DepthMap map;
        try {
            map = pictures.Load(path, fit);
        } catch (const RunTimeError& error) {
            // Tried only while new or changed (Holds), so this is said once for the file as it is.
            passed.Remember(path, stamp, error.what());
            services.Note(std::string("passed over until the file changes: ") + error.what());
            candidates.erase(chosen);
            continue;
        }
        passed.Forget(path);
        std::vector<std::string> ahead = PickableAfter(candidates, *chosen);
        for (std::string& later : ahead)
            later = path_of(later);
        pictures.PrepareAhead(ahead);
        return {*chosen, std::move(map)};
    }
    NoPictures(services, NoUsablePicturesMessage(folder, static_cast<int>(listed.size()),
                                                 passed.Reason(path_of(listed.front()))));
}

} // namespace sorvane
