// The user's settings file on disk: where it is, its reading (bounded, missing or unreadable
// told apart) and its writing (whole or not at all, through a link, keeping its mode).
#include "TempFolder.h"

#include "app/SettingsText.h"
#include "platform/posix/SettingsFile.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace sorvane {
namespace {

using testing::TempFolder;

// Sets an environment variable for one test, and puts it back after.
class ScopedVariable {
  public:
    ScopedVariable(const char* name, const char* value) : name_(name)
    {
        if (const char* old = std::getenv(name))
            old_ = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedVariable()
    {
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }

  private:
    const char* name_;
    std::optional<std::string> old_;
};

TEST(UserSettingsFile, FollowsTheBaseDirectoryRules)
{
    const struct {
        const char* config;
        const char* home;
        const char* file;
    } cases[] = {
        {"/etc/ann", "/home/ann", "/etc/ann/sorvane/sorvane.conf"},
        {nullptr, "/home/ann", "/home/ann/.config/sorvane/sorvane.conf"},
        {"", "/home/ann", "/home/ann/.config/sorvane/sorvane.conf"},
        {"relative/config", "/home/ann", "/home/ann/.config/sorvane/sorvane.conf"},
        {nullptr, nullptr, ""},
        {nullptr, "not/absolute", ""},
    };
    for (const auto& c : cases) {
        ScopedVariable config("XDG_CONFIG_HOME", c.config);
        ScopedVariable home("HOME", c.home);
        EXPECT_EQ(UserSettingsFile(), c.file) << (c.config ? c.config : "(unset)");
    }
}

TEST(SettingsFile, ReadsWhatIsThereAndTellsWhyNot)
{
    TempFolder folder{"sorvane-settings"};
    const std::string path = folder.String() + "/sorvane.conf";
    EXPECT_EQ(ReadSettingsFile(path).text, std::nullopt);
    EXPECT_EQ(ReadSettingsFile(path).error, "");
    EXPECT_EQ(ReadSettingsFile("").text, std::nullopt);

    folder.Write("sorvane.conf", {'s', 'c', 'a', 'l', 'e', '=', '2'});
    EXPECT_EQ(ReadSettingsFile(path).text, "scale=2");

    // A folder in its place cannot be read as a file.
    std::filesystem::create_directory(folder.Path() / "folder.conf");
    const SettingsFileText folder_file = ReadSettingsFile(folder.String() + "/folder.conf");
    EXPECT_EQ(folder_file.text, std::nullopt);
    EXPECT_EQ(folder_file.error, "cannot read " + folder.String() + "/folder.conf: Is a directory");

    // A huge file is read no further than its reader needs to refuse it.
    {
        std::ofstream huge(folder.Path() / "huge.conf", std::ios::binary);
        huge << std::string(LargestSettingsText * 8, '#');
    }
    const SettingsFileText huge = ReadSettingsFile(folder.String() + "/huge.conf");
    ASSERT_TRUE(huge.text);
    EXPECT_GT(huge.text->size(), LargestSettingsText);
    EXPECT_LE(huge.text->size(), LargestSettingsText + 8192);
}

TEST(SettingsFile, WritesTheFolderTheFileAndWhereALinkLeads)
{
    TempFolder folder{"sorvane-settings"};
    const std::string path = folder.String() + "/config/sorvane/sorvane.conf";
    WriteSettingsFile(path, "images = /a\n");
    EXPECT_EQ(ReadSettingsFile(path).text, "images = /a\n");
    EXPECT_FALSE(std::filesystem::exists(path + ".new"));

    chmod(path.c_str(), 0600);
    WriteSettingsFile(path, "images = /b\n");
    struct stat kept {};
    ASSERT_EQ(stat(path.c_str(), &kept), 0);
    EXPECT_EQ(kept.st_mode & 0777, 0600u);

    // Kept in a folder of dotfiles and linked: the link stays, the file it leads to changes.
    const std::string dotfile = folder.String() + "/dotfiles/sorvane.conf";
    WriteSettingsFile(dotfile, "scale = 2\n");
    const std::string linked = folder.String() + "/linked/sorvane.conf";
    std::filesystem::create_directories(folder.Path() / "linked");
    std::filesystem::create_symlink(dotfile, linked);
    WriteSettingsFile(linked, "scale = 3\n");
    EXPECT_TRUE(std::filesystem::is_symlink(linked));
    EXPECT_EQ(ReadSettingsFile(dotfile).text, "scale = 3\n");

    // A folder that cannot be made: the file and the reason.
    folder.Write("plain", {'x'});
    try {
        WriteSettingsFile(folder.String() + "/plain/sorvane.conf", "scale = 2\n");
        ADD_FAILURE() << "wrote under a file";
    } catch (const std::runtime_error& error) {
        EXPECT_EQ(
            std::string(error.what()).rfind("cannot write " + folder.String() + "/plain/sorvane.conf: ", 0),
            0u)
            << error.what();
    }
}

} // namespace
} // namespace sorvane
