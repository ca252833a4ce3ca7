// The POSIX image-folder listing on a real folder: which names it keeps, their order, and which
// of them it counts as files; the walk over a picture folder's subfolders, against a folder of its
// own and a real one with links. Also where the user's cache is.
#include "TempFolder.h"

#include "platform/posix/PosixServices.h"
#include "platform/posix/UserCache.h"
#include "platform/walk/PictureWalk.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <utility>

namespace sorvane {
namespace {

using testing::TempFolder;

std::vector<std::pair<std::string, bool>> Listed(const std::vector<FolderEntry>& entries)
{
    std::vector<std::pair<std::string, bool>> listed;
    for (const auto& entry : entries)
        listed.emplace_back(entry.name, entry.is_file);
    return listed;
}

TEST(ListImageFolder, KeepsBmpNamesOfAnyCaseInByteOrderAndTellsFilesFromTheRest)
{
    TempFolder folder("sorvane-listing");
    for (const char* name : {"a.BMP", "b.Bmp", "c.bmp", "Z.bmp", ".hidden.bmp", ".bmp", "d.bmpx", "e.txt",
                             "bmp", "fbmp", "g.bmp.txt", "h.bMP"})
        folder.Write(name, {1, 2, 3});
    std::filesystem::create_directory(folder.Path() / "x.bmp");
    std::filesystem::create_directory(folder.Path() / "y");
    ASSERT_EQ(::symlink("c.bmp", (folder / "link.bmp").c_str()), 0);
    ASSERT_EQ(::symlink("y", (folder / "folder-link.bmp").c_str()), 0);
    ASSERT_EQ(::symlink("nowhere.bmp", (folder / "broken.bmp").c_str()), 0);
    ASSERT_EQ(::mkfifo((folder / "pipe.bmp").c_str(), 0600), 0);

    auto entries = ListImageFolder(folder.String());
    ASSERT_TRUE(entries.has_value());
    // Byte order puts capitals and dots first; the listing leaves hidden names to the picker.
    EXPECT_EQ(Listed(*entries), (std::vector<std::pair<std::string, bool>>{
                                    {".bmp", true},
                                    {".hidden.bmp", true},
                                    {"Z.bmp", true},
                                    {"a.BMP", true},
                                    {"b.Bmp", true},
                                    {"broken.bmp", false},
                                    {"c.bmp", true},
                                    {"folder-link.bmp", false},
                                    {"h.bMP", true},
                                    {"link.bmp", true},
                                    {"pipe.bmp", false},
                                    {"x.bmp", false},
                                }));
}

TEST(ListImageFolder, TakesPicturesOfAnyKindByTheirExtensionsInPicturesMode)
{
    TempFolder folder("sorvane-listing");
    for (const char* name : {"a.bmp", "b.PNG", "c.jpg", "d.JPEG", "e.gif", "f.tif", "g.Tiff", "h.svg",
                             "i.webp", "j.png.txt", "k.pgm", "jpg", "l.jpe"})
        folder.Write(name, {1});
    auto entries = ListImageFolder(folder.String(), PictureKinds::AnyPicture);
    ASSERT_TRUE(entries.has_value());
    EXPECT_EQ(Listed(*entries), (std::vector<std::pair<std::string, bool>>{{"a.bmp", true},
                                                                           {"b.PNG", true},
                                                                           {"c.jpg", true},
                                                                           {"d.JPEG", true},
                                                                           {"e.gif", true},
                                                                           {"f.tif", true},
                                                                           {"g.Tiff", true}}));
    entries = ListImageFolder(folder.String(), PictureKinds::DepthBitmaps);
    EXPECT_EQ(Listed(*entries), (std::vector<std::pair<std::string, bool>>{{"a.bmp", true}}));
}

TEST(ListImageFolder, AnEmptyFolderListsNothingAndAMissingOneCannotBeRead)
{
    TempFolder folder("sorvane-listing");
    auto empty = ListImageFolder(folder.String());
    ASSERT_TRUE(empty.has_value());
    EXPECT_TRUE(empty->empty());
    EXPECT_EQ(SearchListing(*empty), nullptr);

    EXPECT_EQ(ListImageFolder(folder / "missing"), std::nullopt);
    folder.Write("file.bmp", {});
    EXPECT_EQ(ListImageFolder(folder / "file.bmp"), std::nullopt); // a file is no folder
}

TEST(SearchListing, WalksTheEntriesInOrderAndStopsAtTheLast)
{
    auto search = SearchListing({{"a.bmp", true}, {"b.bmp", false}, {"c.bmp", true}});
    ASSERT_NE(search, nullptr);
    std::vector<std::pair<std::string, bool>> seen;
    do
        seen.emplace_back(std::string(search->Name()), search->IsFile());
    while (search->Next());
    EXPECT_EQ(seen, (std::vector<std::pair<std::string, bool>>{
                        {"a.bmp", true}, {"b.bmp", false}, {"c.bmp", true}}));
    EXPECT_FALSE(search->Next());
    EXPECT_EQ(search->Name(), "c.bmp");
}

// A folder tree held in memory: each folder by its relative path ("" the top one, '/' between
// names, which stands for any separator), and every read as the walk asked for it.
struct FakeTree {
    std::map<std::string, FolderContent> folders;
    std::vector<std::string> reads;

    FolderReader Reader()
    {
        return [this](const std::string& relative) -> std::optional<FolderContent> {
            reads.push_back(relative);
            std::string key = relative;
            std::replace(key.begin(), key.end(), '\\', '/');
            const auto found = folders.find(key);
            if (found == folders.end())
                return std::nullopt;
            return found->second;
        };
    }
};

TEST(WalkPictureFolder, GivesEachFoldersPicturesThenItsSubfoldersInByteOrderLeavingHiddenNamesOut)
{
    FakeTree tree;
    tree.folders[""] = {{"b.jpg", "B.png", ".h.jpg", "a b.gif"}, {"z", "m", ".cache", "a"}, {}};
    tree.folders["m"] = {{"x.jpg"}, {"n"}, {}};
    tree.folders["m/n"] = {{"y.png"}, {}, {}};
    tree.folders["z"] = {{"w.gif"}, {}, {}};
    tree.folders["a"] = {{}, {}, {}};
    tree.folders[".cache"] = {{"t.jpg"}, {}, {}};
    EXPECT_EQ(WalkPictureFolder(tree.Reader(), '/'),
              (std::vector<std::string>{"B.png", "a b.gif", "b.jpg", "m/x.jpg", "m/n/y.png", "z/w.gif"}));
    EXPECT_EQ(std::count(tree.reads.begin(), tree.reads.end(), ".cache"), 0);

    tree.reads.clear();
    const auto backslashed = WalkPictureFolder(tree.Reader(), '\\');
    EXPECT_EQ(backslashed,
              (std::vector<std::string>{"B.png", "a b.gif", "b.jpg", "m\\x.jpg", "m\\n\\y.png", "z\\w.gif"}));
    EXPECT_EQ(tree.reads, (std::vector<std::string>{"", "a", "m", "m\\n", "z"}));
}

TEST(WalkPictureFolder, GoesFourLevelsDownAndNoFurther)
{
    FakeTree tree;
    std::string path;
    for (int level = 0; level <= 6; ++level) {
        tree.folders[path] = {{"p" + std::to_string(level) + ".jpg"}, {"d"}, {}};
        path += (path.empty() ? "" : "/") + std::string("d");
    }
    EXPECT_EQ(
        WalkPictureFolder(tree.Reader(), '/'),
        (std::vector<std::string>{"p0.jpg", "d/p1.jpg", "d/d/p2.jpg", "d/d/d/p3.jpg", "d/d/d/d/p4.jpg"}));
    EXPECT_EQ(tree.reads.back(), "d/d/d/d") << "a folder below the last level was read";
}

TEST(WalkPictureFolder, WalksAFolderMetTwiceOnceAndLeavesOutWhatCannotBeRead)
{
    FakeTree tree;
    const FolderIdentity top{1, 10}, shared{1, 20};
    tree.folders[""] = {{"a.jpg"}, {"back", "one", "two", "unreadable"}, top};
    tree.folders["back"] = {{"a.jpg"}, {"back"}, top}; // a mount of the folder inside itself
    tree.folders["one"] = {{"b.jpg"}, {}, shared};
    tree.folders["two"] = {{"b.jpg"}, {}, shared}; // the same folder mounted again
    EXPECT_EQ(WalkPictureFolder(tree.Reader(), '/'), (std::vector<std::string>{"a.jpg", "one/b.jpg"}));
    EXPECT_EQ(tree.reads, (std::vector<std::string>{"", "back", "one", "two", "unreadable"}));

    FakeTree missing;
    EXPECT_EQ(WalkPictureFolder(missing.Reader(), '/'), std::nullopt);
}

TEST(ListPictureFolder, TakesSubfoldersButFollowsNoLinkToAFolderAndNothingButFiles)
{
    TempFolder folder("sorvane-walk"), outside("sorvane-outside");
    const std::filesystem::path top = folder.Path();
    for (const char* name :
         {"a.jpg", "2023/b.png", "2023/x/c.gif", "2024/d.JPEG", "x.jpg/e.tif", ".thumbnails/f.png",
          "2024/.g.jpg", "1/2/3/4/h.png", "1/2/3/4/5/i.png", "2023/notes.txt"}) {
        std::filesystem::create_directories((top / name).parent_path());
        folder.Write(name, {1});
    }
    outside.Write("far.jpg", {1});
    std::filesystem::create_directory(outside.Path() / "photos");
    outside.Write("photos/far2.jpg", {1});
    ASSERT_EQ(::symlink("2023", (folder / "in-link").c_str()), 0);                        // inside
    ASSERT_EQ(::symlink((outside / "photos").c_str(), (folder / "out-link").c_str()), 0); // out of it
    ASSERT_EQ(::symlink("..", (folder / "2024/up").c_str()), 0);                          // a loop
    ASSERT_EQ(::symlink(".", (folder / "here.jpg").c_str()), 0); // a folder link named as a picture
    ASSERT_EQ(::symlink((outside / "far.jpg").c_str(), (folder / "2024/far-link.jpg").c_str()), 0);
    ASSERT_EQ(::symlink("nowhere.png", (folder / "2023/broken.png").c_str()), 0);
    ASSERT_EQ(::mkfifo((folder / "2023/pipe.jpg").c_str(), 0600), 0);

    EXPECT_EQ(ListPictureFolder(folder.String()),
              (std::vector<std::string>{"a.jpg", "1/2/3/4/h.png", "2023/b.png", "2023/x/c.gif", "2024/d.JPEG",
                                        "2024/far-link.jpg", "x.jpg/e.tif"}));
    // The folder named is taken as it is named, through a link too.
    ASSERT_EQ(::symlink((top / "2023").c_str(), (outside / "to-2023").c_str()), 0);
    EXPECT_EQ(ListPictureFolder(outside / "to-2023"), (std::vector<std::string>{"b.png", "x/c.gif"}));
    EXPECT_EQ(ListPictureFolder(folder / "missing"), std::nullopt);
    EXPECT_EQ(ListPictureFolder(folder / "a.jpg"), std::nullopt);
}

TEST(ListPictureFolder, ListsAFolderWithoutSubfoldersInTheOrderOfItsPlainListing)
{
    TempFolder folder("sorvane-walk");
    for (const char* name : {"b.PNG", "a.bmp", "Z.jpg", "c.jpeg", "\xff.gif", "d.tif", "e.Tiff", "f.txt"})
        folder.Write(name, {1});
    const auto entries = ListImageFolder(folder.String(), PictureKinds::AnyPicture);
    ASSERT_TRUE(entries.has_value());
    std::vector<std::string> plain;
    for (const FolderEntry& entry : *entries)
        plain.push_back(entry.name);
    EXPECT_EQ(ListPictureFolder(folder.String()), plain);
    EXPECT_EQ(plain.size(), 7u);
}

// Messages go to stderr always, and to the window's sink only while it is plugged in; a sink that
// fails leaves the message on stderr with the reason beside it.
TEST(PosixServices, ShowsMessagesOnStderrAndInThePluggedInSinkOnly)
{
    PosixServices services;
    std::vector<std::pair<std::string, std::string>> shown;
    ::testing::internal::CaptureStderr();
    services.ShowMessage("before", "Sorvane");
    {
        MessageSinkScope scope(services, [&](const std::string& text, const std::string& caption) {
            shown.emplace_back(text, caption);
            if (text == "fails")
                throw std::runtime_error("no screen for it");
        });
        services.ShowMessage("No images found", "Sorvane");
        services.ReportRunTimeError("bad image");
        services.ShowMessage("fails", "Sorvane");
    }
    services.ReportRunTimeError("after");
    const std::string errors = ::testing::internal::GetCapturedStderr();

    const std::vector<std::pair<std::string, std::string>> expected = {
        {"No images found", "Sorvane"}, {"Run-time error: bad image", "Sorvane"}, {"fails", "Sorvane"}};
    EXPECT_EQ(shown, expected);
    EXPECT_EQ(errors, "Sorvane: before\nSorvane: No images found\nsorvane: run-time error: bad image\n"
                      "Sorvane: fails\nsorvane: run-time error: no screen for it\n"
                      "sorvane: run-time error: after\n");
}

// Sets or clears an environment variable for a test, and puts back what it was.
class ScopedVariable {
  public:
    ScopedVariable(const char* name, std::optional<std::string> value) : name_(name)
    {
        if (const char* old = std::getenv(name))
            old_ = old;
        value ? setenv(name, value->c_str(), 1) : unsetenv(name);
    }
    ~ScopedVariable() { old_ ? setenv(name_, old_->c_str(), 1) : unsetenv(name_); }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

  private:
    const char* name_;
    std::optional<std::string> old_;
};

TEST(UserCacheFile, IsInXdgCacheHomeWhereThatIsAbsoluteElseInHomesCacheElseNowhere)
{
    struct Case {
        std::optional<std::string> cache_home;
        std::optional<std::string> home;
        std::string expected;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"/var/cache/u", "/home/u", "/var/cache/u/sorvane/glyphs"},
             {"relative/cache", "/home/u", "/home/u/.cache/sorvane/glyphs"},
             {"", "/home/u", "/home/u/.cache/sorvane/glyphs"},
             {std::nullopt, "/home/u", "/home/u/.cache/sorvane/glyphs"},
             {std::nullopt, "not/absolute", ""},
             {std::nullopt, std::nullopt, ""},
         }) {
        ScopedVariable cache_home("XDG_CACHE_HOME", c.cache_home);
        ScopedVariable home("HOME", c.home);
        EXPECT_EQ(UserCacheFile("glyphs"), c.expected)
            << "XDG_CACHE_HOME " << c.cache_home.value_or("unset") << ", HOME " << c.home.value_or("unset");
    }
}

} // namespace
} // namespace sorvane
