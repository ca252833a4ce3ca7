// The POSIX image-folder listing on a real folder: which names it keeps, their order, and which
// of them it counts as files. Also where the user's cache is.
#include "TempFolder.h"

#include "platform/posix/PosixServices.h"
#include "platform/posix/UserCache.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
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
