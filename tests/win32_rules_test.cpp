// The Windows saver's rules that need no Windows: what the stereo path means, which of the saved
// settings and the command line's options rain, the .scr's command line, and pictures turned
// upright by their orientation tag.
#include "app/Options.h"
#include "common/Orientation.h"
#include "platform/win32/SaverCommandLine.h"
#include "platform/win32/SaverSettings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace sorvane {
namespace {

// Stands in for the system's %VARIABLES% and absolute paths, so that a test sees which was used.
std::string Saved(const std::string& path) { return "saved:" + path; }
std::string Option(const std::string& path) { return "option:" + path; }

TEST(StereoPath, DefaultInAnyCaseOrBlankMeansTheFolderBesideTheSaver)
{
    const std::string folder = "C:\\saver\\SorvaneBMP";
    const std::pair<std::string, std::string> cases[] = {
        {"%Default%", folder},
        {"%DEFAULT%", folder},
        {"  %default%\t", folder},
        {"", folder},
        {"   ", folder},
        {"%Default%\\more", "saved:%Default%\\more"},
        {"Default", "saved:Default"},
        {" C:\\My Depth Images ", "saved:C:\\My Depth Images"},
        {"%USERPROFILE%\\Pictures\\Depth", "saved:%USERPROFILE%\\Pictures\\Depth"},
    };
    for (const auto& [path, expected] : cases)
        EXPECT_EQ(FolderOfStereoPath(path, folder, Saved), expected) << "[" << path << "]";
}

TEST(ChoosePictures, OptionsWinOverTheSavedSettings)
{
    const std::string folder = "C:\\saver\\SorvaneBMP";
    const SaverSettings defaults;
    const SaverSettings mine{false, true, "D:\\depth", "D:\\one.png"};
    PictureOptions images;
    images.folder = "E:\\images";
    PictureOptions image;
    image.single_picture = "E:\\one.jpg";
    PictureOptions pictures;
    pictures.kinds = PictureKinds::AnyPicture;
    PictureOptions both = images;
    both.single_picture = "E:\\one.jpg";
    struct Case {
        const char* what;
        SaverSettings saved;
        PictureOptions options;
        PictureSettings expected;
    };
    const Case cases[] = {
        {"nothing saved, no option: the folder beside the saver and its BMPs",
         defaults,
         {},
         {folder, "", PictureKinds::DepthBitmaps}},
        {"the saved settings", mine, {}, {"saved:D:\\depth", "saved:D:\\one.png", PictureKinds::AnyPicture}},
        {"Single Bitmap without a picture",
         {true, true, "D:\\depth", " "},
         {},
         {"saved:D:\\depth", "", PictureKinds::DepthBitmaps}},
        {"a picture kept while Single Bitmap is clear",
         {true, false, "%Default%", "D:\\one.png"},
         {},
         {folder, "", PictureKinds::DepthBitmaps}},
        {"-images over the saved folder and picture",
         mine,
         images,
         {"option:E:\\images", "", PictureKinds::AnyPicture}},
        {"-image over the saved picture",
         mine,
         image,
         {"saved:D:\\depth", "option:E:\\one.jpg", PictureKinds::AnyPicture}},
        {"-images and -image",
         defaults,
         both,
         {"option:E:\\images", "option:E:\\one.jpg", PictureKinds::DepthBitmaps}},
        {"-pictures over Use Greyscale Bitmap", defaults, pictures, {folder, "", PictureKinds::AnyPicture}},
    };
    for (const Case& item : cases) {
        const PictureSettings chosen = ChoosePictures(item.saved, item.options, folder, Saved, Option);
        EXPECT_EQ(chosen.folder, item.expected.folder) << item.what;
        EXPECT_EQ(chosen.single_picture, item.expected.single_picture) << item.what;
        EXPECT_EQ(chosen.kinds, item.expected.kinds) << item.what;
    }
}

TEST(SaverCommandLine, PictureOptionsAsWindowsUsersWriteThem)
{
    struct Case {
        const char* line;
        SaverMode mode;
        std::uintptr_t window;
        std::optional<std::string> folder, picture;
        bool pictures;
        std::string usage_error;
    };
    const Case cases[] = {
        {"/s", SaverMode::Show, 0, {}, {}, false, ""},
        {"/s -images \"C:\\My Depth\"", SaverMode::Show, 0, "C:\\My Depth", {}, false, ""},
        {"/S /IMAGES D:\\x --Pictures", SaverMode::Show, 0, "D:\\x", {}, true, ""},
        {"--image \"E:\\a photo.jpg\" /p 1234", SaverMode::Preview, 1234, {}, "E:\\a photo.jpg", false, ""},
        {"/c:99 -scale 2 -image x.png", SaverMode::Configure, 99, {}, "x.png", false, ""},
        {"/s -images", SaverMode::Show, 0, {}, {}, false, "-images needs a folder: -images DIR"},
        {"/s -imagesx D:\\x", SaverMode::Show, 0, {}, {}, false, ""},
        {"/p \"1234\" /images \"\"",
         SaverMode::Preview,
         1234,
         {},
         {},
         false,
         "/images needs a folder: /images DIR"},
    };
    for (const Case& item : cases) {
        const Options options = ReadOptions(SplitCommandLine(item.line), Platform::Windows);
        EXPECT_EQ(options.mode, item.mode) << item.line;
        EXPECT_EQ(options.window, item.window) << item.line;
        EXPECT_EQ(options.pictures.folder, item.folder) << item.line;
        EXPECT_EQ(options.pictures.single_picture, item.picture) << item.line;
        EXPECT_EQ(options.pictures.kinds.has_value(), item.pictures) << item.line;
        EXPECT_EQ(options.error, item.usage_error) << item.line;
    }
    EXPECT_EQ(ReadOptions(SplitCommandLine("/s -scale abc -images"), Platform::Windows).error.substr(0, 18),
              "\"abc\" is not a sca")
        << "the scale's error comes first";
}

TEST(SaverCommandLine, SkipsTheProgramName)
{
    const std::pair<const char*, const char*> cases[] = {
        {"sorvane.scr /s", "/s"},
        {"\"C:\\Program Files\\x\\sorvane.scr\"  /p 1234", "/p 1234"},
        {"\"C:\\a b\\sorvane.scr\"/c", "/c"},
        {"C:\\WINDOWS\\SYSTEM32\\SORVANE.SCR\t/s -images \"D:\\x y\"", "/s -images \"D:\\x y\""},
        {"sorvane.scr", ""},
        {"\"unterminated", ""},
        {"", ""},
    };
    for (const auto& [line, rest] : cases)
        EXPECT_EQ(SkipProgramName(line), rest) << line;
}

// A picture of letters, one a pixel (in the red byte), rows joined by '/'.
RgbaPicture Letters(const std::string& rows)
{
    RgbaPicture picture;
    std::string row;
    for (char ch : rows + "/") {
        if (ch != '/') {
            picture.rgba.insert(picture.rgba.end(), {static_cast<std::uint8_t>(ch), 0, 0, 255});
            ++picture.width;
            continue;
        }
        ++picture.height;
    }
    picture.width /= picture.height;
    return picture;
}

std::string LettersOf(const RgbaPicture& picture)
{
    std::string rows;
    for (int y = 0; y < picture.height; ++y) {
        if (y > 0)
            rows += '/';
        for (int x = 0; x < picture.width; ++x)
            rows += static_cast<char>(picture.rgba[(static_cast<std::size_t>(y) * picture.width + x) * 4]);
    }
    return rows;
}

// The picture "abc/def" as a camera stores it under each tag: the tag's name says where the
// stored first row and first column belong when shown (TopLeft: the top and the left).
TEST(Orientation, EveryTagShowsThePictureUpright)
{
    const std::pair<int, std::string> stored[] = {
        {1, "abc/def"},  // top, left
        {2, "cba/fed"},  // top, right
        {3, "fed/cba"},  // bottom, right
        {4, "def/abc"},  // bottom, left
        {5, "ad/be/cf"}, // left, top
        {6, "cf/be/ad"}, // right, top
        {7, "fc/eb/da"}, // right, bottom
        {8, "da/eb/fc"}, // left, bottom
        {0, "abc/def"},  // no tag: as stored
        {9, "abc/def"},  // not a tag
    };
    for (const auto& [tag, rows] : stored) {
        RgbaPicture picture = Letters(rows);
        TurnUpright(picture, OrientationOfTag(tag));
        EXPECT_EQ(LettersOf(picture), "abc/def") << "tag " << tag;
        EXPECT_EQ(picture.rgba.size(), 24u);
    }
}

} // namespace
} // namespace sorvane
