// Form2's rules that need no Windows: what OK refuses and why, where the picture's picker opens,
// and where a picker is put over the dialog.
#include "platform/win32/Placement.h"
#include "platform/win32/SaverSettings.h"

#include "RectPrinting.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace sorvane {
namespace {

// A file system of a few names: folders, files, and which files are BMPs.
struct FakeFiles {
    std::set<std::string> folders, files, bitmaps;
    PathFacts Facts() const
    {
        return PathFacts{[this](const std::string& path) { return folders.count(path) > 0; },
                         [this](const std::string& path) { return files.count(path) > 0; },
                         [this](const std::string& path) { return bitmaps.count(path) > 0; }};
    }
};

// Stands in for %VARIABLES%: the marker shows that a path went through it.
std::string Expanded(const std::string& path) { return path == "%PICS%" ? "D:\\pics" : path; }

TEST(Form2Refusals, OkTakesOnlyWhatExists)
{
    const FakeFiles files{{"D:\\depth", "D:\\pics", "C:\\"},
                          {"D:\\depth\\one.bmp", "D:\\pics\\photo.jpg", "D:\\pics\\renamed.bmp"},
                          {"D:\\depth\\one.bmp"}};
    const std::string folder = "C:\\saver\\SorvaneBMP"; // missing, and %Default% all the same
    struct Case {
        const char* what;
        SaverSettings chosen;
        std::optional<SettingsRefusal> expected;
    };
    const auto path = [](const std::string& message) {
        return SettingsRefusal{SettingsField::StereoPath, message};
    };
    const auto picture = [](const std::string& message) {
        return SettingsRefusal{SettingsField::SinglePicture, message};
    };
    const Case cases[] = {
        {"the defaults, their folder missing: the saver says so itself", {}, std::nullopt},
        {"an existing folder", {true, false, " D:\\depth ", ""}, std::nullopt},
        {"a folder through a variable", {true, false, "%PICS%", ""}, std::nullopt},
        {"a drive's root", {true, false, "C:\\", ""}, std::nullopt},
        {"an empty path", {true, false, "  ", ""}, path(EmptyStereoPathMessage)},
        {"a missing folder", {true, false, "D:\\gone", ""}, path(MissingFolderMessage("D:\\gone"))},
        {"a file as the folder",
         {true, false, "D:\\depth\\one.bmp", ""},
         path(MissingFolderMessage("D:\\depth\\one.bmp"))},
        {"a missing folder comes before the picture",
         {true, true, "D:\\gone", ""},
         path(MissingFolderMessage("D:\\gone"))},
        {"a missing picture left while Single Bitmap is clear",
         {true, false, "D:\\depth", "D:\\x.bmp"},
         std::nullopt},
        {"Single Bitmap without a picture", {true, true, "D:\\depth", " "}, picture(NoSinglePictureMessage)},
        {"a BMP picture", {true, true, "D:\\depth", "D:\\depth\\one.bmp"}, std::nullopt},
        {"a missing picture",
         {true, true, "D:\\depth", "D:\\depth\\two.bmp"},
         picture(MissingPictureMessage("D:\\depth\\two.bmp"))},
        {"a folder as the picture",
         {true, true, "D:\\depth", "D:\\pics"},
         picture(MissingPictureMessage("D:\\pics"))},
        {"a JPEG while Use Greyscale Bitmap is checked",
         {true, true, "D:\\depth", "D:\\pics\\photo.jpg"},
         picture(NotBitmapMessage("D:\\pics\\photo.jpg"))},
        {"a JPEG named .bmp while Use Greyscale Bitmap is checked",
         {true, true, "D:\\depth", "D:\\pics\\renamed.bmp"},
         picture(NotBitmapMessage("D:\\pics\\renamed.bmp"))},
        {"a JPEG with Use Greyscale Bitmap clear",
         {false, true, "D:\\pics", "D:\\pics\\photo.jpg"},
         std::nullopt},
    };
    for (const Case& item : cases)
        EXPECT_EQ(RefusalOf(item.chosen, folder, Expanded, files.Facts()), item.expected) << item.what;
}

TEST(Form2Refusals, MessagesNameThePathAndTheWayOut)
{
    EXPECT_EQ(MissingFolderMessage("D:\\gone"),
              "The stereo path names no folder: D:\\gone. Choose an existing folder with Browse..., or "
              "%Default% for the SorvaneBMP folder beside the saver.");
    EXPECT_NE(MissingPictureMessage("D:\\x.png").find("D:\\x.png"), std::string::npos);
    const std::string not_bitmap = NotBitmapMessage("D:\\photo.jpg");
    for (const char* part : {"D:\\photo.jpg", "Use Greyscale Bitmap", "BMP"})
        EXPECT_NE(not_bitmap.find(part), std::string::npos) << part;
}

TEST(Form2Pickers, ThePicturePickerOpensWhereTheSettingsPoint)
{
    const FakeFiles files{{"D:\\pics", "C:\\"}, {}, {}};
    const std::pair<std::string, std::string> cases[] = {
        {"", "E:\\stereo"},
        {"  ", "E:\\stereo"},
        {"D:\\pics\\photo.jpg", "D:\\pics"},
        {"%PICS%\\photo.jpg", "E:\\stereo"}, // the variable is the whole path, not its folder
        {"D:\\pics/photo.jpg", "D:\\pics"},
        {"D:\\gone\\photo.jpg", "E:\\stereo"},
        {"C:\\photo.jpg", "C:\\"},
        {"photo.jpg", "E:\\stereo"},
    };
    for (const auto& [picture, expected] : cases)
        EXPECT_EQ(PictureBrowseFolder(picture, "E:\\stereo", Expanded, files.Facts()), expected) << picture;
}

TEST(Form2Pickers, APickerLiesOverTheDialogAndInsideItsMonitor)
{
    const Rect work{0, 0, 1440, 780}; // a 1440 x 810 monitor above a task bar
    const Rect picker{0, 0, 990, 675};
    struct Case {
        const char* what;
        Rect owner;
        Rect expected;
    };
    const Case cases[] = {
        {"centred over a dialog in the middle", {410, 270, 620, 270}, {225, 68, 990, 675}},
        {"held above the bottom edge", {410, 500, 620, 270}, {225, 105, 990, 675}},
        {"held right of the left edge", {-100, 270, 300, 270}, {0, 68, 990, 675}},
        {"held left of the right edge", {1300, 10, 300, 270}, {450, 0, 990, 675}},
    };
    for (const Case& item : cases)
        EXPECT_EQ(PlaceOver(picker, item.owner, work), item.expected) << item.what;

    // On a monitor left of the primary; one larger than the work area, kept or made to fit.
    EXPECT_EQ(PlaceOver(picker, {-1500, 100, 620, 270}, {-1920, 0, 1920, 1040}), (Rect{-1685, 0, 990, 675}));
    EXPECT_EQ(PlaceOver({0, 0, 2000, 900}, {100, 100, 620, 270}, work), (Rect{0, 0, 2000, 900}));
    EXPECT_EQ(PlaceOver({0, 0, 2000, 600}, {100, 100, 620, 270}, work, Sizing::ShrinkToFit),
              (Rect{0, 0, 1440, 600}));
    EXPECT_EQ(PlaceOver({0, 0, 900, 900}, {100, 100, 620, 270}, work, Sizing::ShrinkToFit),
              (Rect{0, 0, 900, 780}));
}

} // namespace
} // namespace sorvane
