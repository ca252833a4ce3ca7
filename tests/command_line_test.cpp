// The Linux saver's picture options: "-images DIR", "-image FILE" and "-pictures", their paths
// made absolute.
#include "platform/linux/CommandLine.h"

#include <gtest/gtest.h>

namespace sorvane {
namespace {

struct ImagesCase {
    std::vector<std::string> arguments;
    std::optional<std::string> folder;
    std::string error;
};

TEST(ReadPictureRequest, TakesTheFolderFromEitherSpellingAndResolvesIt)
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
        {{"-Images", "/srv/pictures"}, std::nullopt, no_error},
        {{"-images"}, std::nullopt, "-images needs a folder: -images DIR"},
        {{"-root", "--images"}, std::nullopt, "--images needs a folder: --images DIR"},
        {{"-images", ""}, std::nullopt, "-images needs a folder: -images DIR"},
        {{"-images", "/a", "-images"}, std::nullopt, "-images needs a folder: -images DIR"},
    };
    for (const ImagesCase& c : cases) {
        std::string line;
        for (const std::string& argument : c.arguments)
            line += "[" + argument + "] ";
        PictureOptions request = ReadPictureRequest(c.arguments, "/home/ann/work", "/home/ann");
        EXPECT_EQ(request.folder, c.folder) << line;
        EXPECT_EQ(request.error, c.error) << line;
    }
}

TEST(ReadPictureRequest, LeavesAPathAsGivenWhereTheFolderItIsRelativeToIsUnknown)
{
    EXPECT_EQ(ReadPictureRequest({"-images", "pictures"}, "", "/home/ann").folder, "pictures");
    EXPECT_EQ(ReadPictureRequest({"-images", "~/pictures"}, "/", "").folder, "/~/pictures");
    EXPECT_EQ(ReadPictureRequest({"-images", "pictures"}, "/", "").folder, "/pictures");
    EXPECT_EQ(ReadPictureRequest({"-image", "a.png"}, "", "/home/ann").single_picture, "a.png");
}

TEST(ReadPictureRequest, ResolvesTheSinglePictureAsTheFolderButKeepsItsName)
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
        PictureOptions request = ReadPictureRequest(arguments, "/home/ann/work", "/home/ann");
        EXPECT_EQ(request.single_picture, picture) << (arguments.empty() ? "" : arguments.back());
        EXPECT_EQ(request.error, "");
    }
    PictureOptions missing = ReadPictureRequest({"-pictures", "-image"}, "/home/ann/work", "/home/ann");
    EXPECT_EQ(missing.error, "-image needs a picture: -image FILE");
    EXPECT_EQ(missing.kinds, PictureKinds::AnyPicture);
}

} // namespace
} // namespace sorvane
