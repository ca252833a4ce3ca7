// The Linux saver's "-images DIR" option.
#include "platform/posix/CommandLine.h"

#include <gtest/gtest.h>

namespace sorvane {
namespace {

struct ImagesCase {
    std::vector<std::string> arguments;
    std::optional<std::string> folder;
    std::string error;
};

TEST(ReadImageFolderRequest, TakesTheFolderFromEitherSpellingAndResolvesIt)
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
        ImageFolderRequest request = ReadImageFolderRequest(c.arguments, "/home/ann/work", "/home/ann");
        EXPECT_EQ(request.folder, c.folder) << line;
        EXPECT_EQ(request.error, c.error) << line;
    }
}

TEST(ReadImageFolderRequest, LeavesAPathAsGivenWhereTheFolderItIsRelativeToIsUnknown)
{
    EXPECT_EQ(ReadImageFolderRequest({"-images", "pictures"}, "", "/home/ann").folder, "pictures");
    EXPECT_EQ(ReadImageFolderRequest({"-images", "~/pictures"}, "/", "").folder, "/~/pictures");
    EXPECT_EQ(ReadImageFolderRequest({"-images", "pictures"}, "/", "").folder, "/pictures");
}

} // namespace
} // namespace sorvane
