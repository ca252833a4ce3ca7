// The Linux saver's options: "-images DIR", "-image FILE" and "-pictures", their paths made
// absolute, and the first usage error.
#include "platform/linux/CommandLine.h"

#include <gtest/gtest.h>

namespace sorvane {
namespace {

struct ImagesCase {
    std::vector<std::string> arguments;
    std::optional<std::string> folder;
    std::string error;
};

TEST(ReadLinuxOptions, TakesTheFolderFromEitherSpellingAndResolvesIt)
{
    const std::string no_error;
    const std::vector<ImagesCase> cases = {
        {{}, std::nullopt, no_error},
        {{"-root"}, std::nullopt, no_error},
        {{"-images", "/srv/pictures"}, "/srv/pictures", no_error},
        {{"--images", "/srv/pictures"}, "/srv/pictures", no_error},
        {{"-root", "-images", "/srv/pictures", "-window-id", "0x2a"}, "/srv/pictures", no_error},
        {{"-window-id", "42", "--images", "/srv/pictures"}, "/srv/pictures", no_error},
        {{"-images", "/a", "--images", "/b"}, "/b", no_error},
        {{"-images", "pictures"}, "/home/ann/work/pictures", no_error},
        {{"-images", "../pictures"}, "/home/ann/work/../pictures", no_error},
        {{"-images", "~/pictures"}, "/home/ann/pictures", no_error},
        {{"-images", "~"}, "/home/ann", no_error},
        {{"-images", "~bob/pictures"}, "/home/ann/work/~bob/pictures", no_error},
        {{"-images", "/srv/pictures//"}, "/srv/pictures", no_error},
        {{"-images", "/"}, "/", no_error},
        {{"-images", "a folder with spaces"}, "/home/ann/work/a folder with spaces", no_error},
        {{"-image", "/srv/pictures"}, std::nullopt, no_error},
        {{"-Images", "/srv/pictures"}, "/srv/pictures", no_error},
        {{"/images", "~/x"}, "/home/ann/x", no_error},
        {{"-images"}, std::nullopt, "-images needs a folder: -images DIR"},
        {{"-root", "--images"}, std::nullopt, "--images needs a folder: --images DIR"},
        {{"-images", ""}, std::nullopt, "-images needs a folder: -images DIR"},
        {{"-images", "/a", "-images"}, std::nullopt, "-images needs a folder: -images DIR"},
    };
    for (const ImagesCase& c : cases) {
        std::string line;
        for (const std::string& argument : c.arguments)
            line += "[" + argument + "] ";
        LinuxOptions request = ReadLinuxOptions(c.arguments, {"/home/ann/work", "/home/ann"});
        EXPECT_EQ(request.pictures.folder, c.folder) << line;
        EXPECT_EQ(request.error, c.error) << line;
    }
}

TEST(ReadLinuxOptions, LeavesAPathAsGivenWhereTheFolderItIsRelativeToIsUnknown)
{
    EXPECT_EQ(ReadLinuxOptions({"-images", "pictures"}, {"", "/home/ann"}).pictures.folder, "pictures");
    EXPECT_EQ(ReadLinuxOptions({"-images", "~/pictures"}, {"/", ""}).pictures.folder, "/~/pictures");
    EXPECT_EQ(ReadLinuxOptions({"-images", "pictures"}, {"/", ""}).pictures.folder, "/pictures");
    EXPECT_EQ(ReadLinuxOptions({"-image", "a.png"}, {"", "/home/ann"}).pictures.single_picture, "a.png");
}

TEST(ReadLinuxOptions, ResolvesTheSinglePictureAsTheFolderButKeepsItsName)
{
    const std::pair<std::vector<std::string>, std::optional<std::string>> cases[] = {
        {{}, std::nullopt},
        {{"-image", "/srv/a.jpg"}, "/srv/a.jpg"},
        {{"--image", "a.jpg"}, "/home/ann/work/a.jpg"},
        {{"-image", "~/Pictures/a b.png"}, "/home/ann/Pictures/a b.png"},
        {{"-image", "../a.jpg", "-images", "x"}, "/home/ann/work/../a.jpg"},
        {{"-image", "/a.jpg", "-image", "/b.jpg"}, "/b.jpg"},
    };
    for (const auto& [arguments, picture] : cases) {
        LinuxOptions request = ReadLinuxOptions(arguments, {"/home/ann/work", "/home/ann"});
        EXPECT_EQ(request.pictures.single_picture, picture) << (arguments.empty() ? "" : arguments.back());
        EXPECT_EQ(request.error, "");
    }
    LinuxOptions missing = ReadLinuxOptions({"-pictures", "-image"}, {"/home/ann/work", "/home/ann"});
    EXPECT_EQ(missing.error, "-image needs a picture: -image FILE");
    EXPECT_EQ(missing.pictures.kinds, PictureKinds::AnyPicture);
}

TEST(ReadLinuxOptions, TheOptionsErrorComesBeforeTheHostWindowsAndTheScaleIsKept)
{
    EXPECT_EQ(ReadLinuxOptions({"-window-id", "junk", "-images"}, {"/", "/home/ann"}).error,
              "-images needs a folder: -images DIR");
    EXPECT_EQ(ReadLinuxOptions({"-window-id", "junk"}, {"/", "/home/ann"}).error,
              "\"junk\" is not a window id");
    EXPECT_EQ(ReadLinuxOptions({"--SCALE", "1.5"}, {"/", "/home/ann"}).scale, 1.5);
}

// The surroundings with a settings file that holds text.
Surroundings WithSettings(const std::string& text)
{
    Surroundings surroundings{"/home/ann/work", "/home/ann"};
    surroundings.settings = {"/home/ann/.config/sorvane/sorvane.conf", text, ""};
    return surroundings;
}

TEST(ReadLinuxOptions, TheSettingsFileUnderTheOptionsItsPathsFromHome)
{
    const struct {
        const char* text;
        std::vector<std::string> arguments;
        std::optional<std::string> folder, picture;
        std::optional<double> scale;
    } cases[] = {
        {"", {}, {}, {}, {}},
        {"images = /srv/depth\nscale = 2", {}, "/srv/depth", {}, 2.0},
        {"images = ~/Pictures/\nimage = ~", {}, "/home/ann/Pictures", "/home/ann", {}},
        {"images = Pictures\nimage = a b.png", {}, "/home/ann/Pictures", "/home/ann/a b.png", {}},
        {"images = Pictures", {"-images", "Pictures"}, "/home/ann/work/Pictures", {}, {}},
        {"image = /a.png\nscale = 2", {"--Scale", "3"}, {}, "/a.png", 3.0},
        {"image = /a.png", {"-images", "/mine"}, "/mine", {}, {}},
        {"image = /a.png", {"-image", "b.png"}, {}, "/home/ann/work/b.png", {}},
    };
    for (const auto& c : cases) {
        const LinuxOptions read = ReadLinuxOptions(c.arguments, WithSettings(c.text));
        EXPECT_EQ(read.pictures.folder, c.folder) << c.text;
        EXPECT_EQ(read.pictures.single_picture, c.picture) << c.text;
        EXPECT_EQ(read.scale, c.scale) << c.text;
        EXPECT_EQ(read.error, "") << c.text;
        EXPECT_EQ(read.settings_error, "") << c.text;
    }
    const LinuxOptions any = ReadLinuxOptions({}, WithSettings("pictures = yes"));
    EXPECT_EQ(any.pictures.kinds, PictureKinds::AnyPicture);
}

TEST(ReadLinuxOptions, ASettingsFileInErrorIsToldApartFromTheCommandLine)
{
    const LinuxOptions bad = ReadLinuxOptions({"-root"}, WithSettings("images = /a\nimage /b\n"));
    EXPECT_EQ(bad.error, "");
    EXPECT_EQ(bad.settings_error.rfind("/home/ann/.config/sorvane/sorvane.conf:2: \"image /b\" is not", 0),
              0u)
        << bad.settings_error;
    EXPECT_TRUE(bad.host.root);

    const LinuxOptions both = ReadLinuxOptions({"-images"}, WithSettings("scale = 0"));
    EXPECT_EQ(both.error, "-images needs a folder: -images DIR");
    EXPECT_NE(both.settings_error, "");

    Surroundings unreadable{"/", "/home/ann"};
    unreadable.settings = {"/home/ann/.config/sorvane/sorvane.conf", std::nullopt,
                           "cannot read it: Permission denied"};
    EXPECT_EQ(ReadLinuxOptions({}, unreadable).settings_error, "cannot read it: Permission denied");
    // Help answers whatever the file holds.
    EXPECT_TRUE(ReadLinuxOptions({"--help"}, WithSettings("nonsense")).help);
}

} // namespace
} // namespace sorvane
