// The settings file's text: what its lines say, the errors that name the file and the line, the
// text changed as by hand, and the command line over it.
#include "app/SettingsText.h"

#include <gtest/gtest.h>

#include <map>

namespace sorvane {
namespace {

constexpr const char* File = "/home/ann/.config/sorvane/sorvane.conf";

TEST(ReadSettingsText, TakesTheKeysAsTheirOptionsTakeThem)
{
    const SettingsRead read = ReadSettingsText("# mine\n"
                                               "\n"
                                               "   images   =   ~/Pictures/Depth  \n"
                                               "\t# image = /not/this.png\n"
                                               "PICTURES = Yes\r\n"
                                               "Scale=1.5\n"
                                               "image = \" spaced name.jpg \"",
                                               File);
    EXPECT_EQ(read.error, "");
    EXPECT_EQ(read.options.pictures.folder, "~/Pictures/Depth");
    EXPECT_EQ(read.options.pictures.single_picture, " spaced name.jpg ");
    EXPECT_EQ(read.options.pictures.kinds, PictureKinds::AnyPicture);
    EXPECT_EQ(read.options.scale, 1.5);
    ASSERT_EQ(read.entries.size(), 4u);
    EXPECT_EQ(read.entries[1].key, "pictures");
    EXPECT_EQ(read.entries[1].line, 5);
    // Nothing else of the options comes from a file.
    Options only_settings = read.options;
    only_settings.pictures = {};
    only_settings.scale.reset();
    EXPECT_EQ(only_settings, Options{});
}

TEST(ReadSettingsText, SaysNothingWithoutKeysAndLeavesAnEmptyValueUnset)
{
    const std::pair<const char*, PictureOptions> cases[] = {
        {"", {}},
        {"\xEF\xBB\xBF# written by an editor that marks UTF-8\n", {}},
        {"images =\nimage = \"\"\n", {}},
        {"pictures = no", {std::nullopt, std::nullopt, PictureKinds::DepthBitmaps}},
        {"pictures = off\nimages = /a = b #c", {"/a = b #c", std::nullopt, PictureKinds::DepthBitmaps}},
        {"\xEF\xBB\xBFimages = /srv", {"/srv", std::nullopt, std::nullopt}},
        {"image = \"unclosed", {std::nullopt, "\"unclosed", std::nullopt}},
    };
    for (const auto& [text, pictures] : cases) {
        const SettingsRead read = ReadSettingsText(text, File);
        EXPECT_EQ(read.error, "") << text;
        EXPECT_EQ(read.options.pictures, pictures) << text;
        EXPECT_EQ(read.options.scale, std::nullopt) << text;
    }
}

TEST(ReadSettingsText, AMalformedFileNamesItselfAndTheLine)
{
    const std::pair<std::string, std::string> cases[] = {
        {"images = /a\nfolder = /b\n",
         ":2: \"folder\" is not a setting (the settings are images, image, pictures, scale and span)"},
        {"# fine\nimages /a\n", ":2: \"images /a\" is not \"key = value\""},
        {"images = /a\n\nIMAGES = /b\n", ":3: images is set on line 1 already"},
        {"scale = 9\n",
         ":1: \"9\" is not a scale: scale takes a number from 0.5 to 4 (the display's density over "
         "96 dpi), as in scale = 2"},
        {"pictures = maybe",
         ":1: \"maybe\" is neither yes nor no: pictures takes yes or no, as in pictures = yes"},
        {"= /a", ":1: \"\" is not a setting"},
        {"root = yes", ":1: \"root\" is not a setting"},
        {"help =", ":1: \"help\" is not a setting"},
        {std::string(LargestSettingsText + 1, '#'), ":1: the file is larger than 64 KB"},
    };
    for (const auto& [text, error] : cases) {
        const SettingsRead read = ReadSettingsText(text, File);
        EXPECT_EQ(read.error.rfind(std::string(File) + error, 0), 0u) << read.error;
    }
    EXPECT_EQ(ReadSettingsText(std::string(LargestSettingsText, '#'), File).error, "");
}

TEST(ChangeSettingsText, ChangesTheKeysLinesAndKeepsTheRest)
{
    const std::string text = "# mine\nimages = /old\n# the size\nScale = 2\n";
    const struct {
        std::vector<std::pair<std::string, std::string>> changes;
        std::string changed;
    } cases[] = {
        {{}, text},
        {{{"images", "/new"}}, "# mine\nimages = /new\n# the size\nScale = 2\n"},
        {{{"scale", ""}}, "# mine\nimages = /old\n# the size\n"},
        {{{"pictures", "yes"}, {"image", "~/a b.png"}}, text + "pictures = yes\nimage = ~/a b.png\n"},
        {{{"image", ""}}, text},
        {{{"images", "/one"}, {"images", "/two"}}, "# mine\nimages = /two\n# the size\nScale = 2\n"},
        {{{"pictures", "yes"}, {"pictures", ""}}, text},
        {{{"image", " spaced "}}, text + "image = \" spaced \"\n"},
        {{{"image", "\"quoted\""}}, text + "image = \"\"quoted\"\"\n"},
    };
    for (const auto& c : cases) {
        const std::string changed = ChangeSettingsText(text, c.changes);
        EXPECT_EQ(changed, c.changed);
        // What was set is what reads back.
        const SettingsRead read = ReadSettingsText(changed, File);
        EXPECT_EQ(read.error, "") << changed;
        if (!c.changes.empty())
            for (const SettingsEntry& entry : read.entries)
                if (entry.key == c.changes.back().first) {
                    EXPECT_EQ(entry.value, c.changes.back().second) << changed;
                }
    }
    // A file without a last line end gets one before what is added.
    EXPECT_EQ(ChangeSettingsText("images = /a", {{"scale", "3"}}), "images = /a\nscale = 3\n");
    EXPECT_EQ(ChangeSettingsText("", {{"scale", "3"}}), "scale = 3\n");
}

TEST(DescribeSettings, ShowsEveryKeySetOrNotInTheTablesOrder)
{
    const SettingsRead read = ReadSettingsText("scale = 2\nimages = \" /a \"\nimage =\n", File);
    EXPECT_EQ(DescribeSettings(read.entries),
              "images = \" /a \"\n"
              "# image is not set: one picture for every image cycle, in place "
              "of the folder's\n"
              "# pictures is not set: pictures of any kind (PNG, JPEG, GIF, TIFF, "
              "BMP), not only depth images\n"
              "scale = 2\n"
              "# span is not set: one rain across all the monitors (default: a rain on each "
              "monitor)\n");
    // What it shows reads as the same settings.
    EXPECT_EQ(ReadSettingsText(DescribeSettings(read.entries), File).options, read.options);
}

// A value for every key of the file, and another, as a person would write them.
const std::map<std::string_view, std::pair<std::string, std::string>> Samples = {
    {"images", {"/srv/depth", "/srv/other"}},
    {"image", {"/srv/a.png", "/srv/b.png"}},
    {"pictures", {"yes", "no"}},
    {"scale", {"2", "1.5"}},
    {"span", {"yes", "no"}},
};

TEST(OptionsOverSettings, EveryKeyOfTheFileCountsAndItsOptionWinsOverIt)
{
    for (const OptionRow& row : OptionTable()) {
        if (!row.settings_key)
            continue;
        const auto sample = Samples.find(row.name);
        ASSERT_NE(sample, Samples.end()) << "a key without a sample value in this test: " << row.name;
        const std::string key(row.name);
        const Options settings = ReadSettingsText(key + " = " + sample->second.first, File).options;
        const Options given = ReadSettingsText(key + " = " + sample->second.second, File).options;
        ASSERT_NE(settings, Options{}) << key;
        ASSERT_NE(settings, given) << key;
        EXPECT_EQ(OptionsOverSettings(settings, Options{}), settings) << key;
        EXPECT_EQ(OptionsOverSettings(settings, given), given) << key;
        EXPECT_EQ(OptionsOverSettings(Options{}, given), given) << key;
    }
}

TEST(OptionsOverSettings, AFolderGivenSetsTheSettingsSinglePictureAside)
{
    const Options settings =
        ReadSettingsText("images = /saved\nimage = /saved/one.png\npictures = yes", File).options;
    const struct {
        std::vector<std::string> words;
        std::optional<std::string> folder, picture;
    } cases[] = {
        {{}, "/saved", "/saved/one.png"},
        {{"-images", "/mine"}, "/mine", std::nullopt},
        {{"-image", "/mine.png"}, "/saved", "/mine.png"},
        {{"-image", "/mine.png", "-images", "/mine"}, "/mine", "/mine.png"},
        {{"-root", "-scale", "2"}, "/saved", "/saved/one.png"},
    };
    for (const auto& c : cases) {
        const Options given = ReadOptions(c.words, Platform::Linux);
        const Options options = OptionsOverSettings(settings, given);
        EXPECT_EQ(options.pictures.folder, c.folder);
        EXPECT_EQ(options.pictures.single_picture, c.picture);
        EXPECT_EQ(options.pictures.kinds, PictureKinds::AnyPicture);
        EXPECT_EQ(options.root, given.root);
        EXPECT_EQ(options.scale, given.scale);
    }
}

} // namespace
} // namespace sorvane
