// The option table: one spelling rule for every option on every platform, one pass over the
// words, the rows each platform understands, and the screen-saver switches the system passes.
#include "app/Options.h"

#include <gtest/gtest.h>

#include <set>

namespace sorvane {
namespace {

std::string Line(const std::vector<std::string>& words)
{
    std::string line;
    for (const std::string& word : words)
        line += "[" + word + "] ";
    return line;
}

TEST(OptionTable, EveryNameIsLowercaseAndOnlyOnceOnAPlatform)
{
    for (Platform platform : {Platform::Linux, Platform::Windows}) {
        std::set<std::string_view> names;
        for (const OptionRow& row : OptionTable()) {
            if ((row.platforms & static_cast<unsigned>(platform)) == 0)
                continue;
            EXPECT_TRUE(names.insert(row.name).second) << row.name;
            for (char ch : row.name)
                EXPECT_FALSE(ch >= 'A' && ch <= 'Z') << row.name;
        }
    }
}

TEST(ReadOptions, OneSpellingOnEveryPlatform)
{
    const std::vector<std::string> spellings = {"-images", "--images", "/images",
                                                "-IMAGES", "--Images", "/iMaGeS"};
    for (Platform platform : {Platform::Linux, Platform::Windows}) {
        for (const std::string& spelling : spellings) {
            const Options options = ReadOptions({spelling, "D"}, platform);
            EXPECT_EQ(options.pictures.folder, "D") << spelling;
            EXPECT_EQ(options.error, "") << spelling;
        }
        // Words that are not options: passed over, as every switch not understood.
        for (const char* word : {"images", "-", "--", "/", "---images", "-imagesx", "-image s", "//images"}) {
            const Options options = ReadOptions({word, "D"}, platform);
            EXPECT_EQ(options.pictures.folder, std::nullopt) << word;
            EXPECT_EQ(options.pictures.single_picture, std::nullopt) << word;
            EXPECT_EQ(options.error, "") << word;
        }
    }
}

TEST(ReadOptions, TheThreePictureSettingsLaterOnesWinning)
{
    using Kinds = std::optional<PictureKinds>;
    const Kinds any = PictureKinds::AnyPicture, none = std::nullopt;
    struct Case {
        std::vector<std::string> words;
        std::optional<std::string> folder, picture;
        Kinds kinds;
    } cases[] = {
        {{}, {}, {}, none},
        {{"-images", "a b", "-image", "c.png", "-pictures"}, "a b", "c.png", any},
        {{"--image", "x.jpg", "--pictures", "-root"}, {}, "x.jpg", any},
        {{"-Pictures", "/image", "x"}, {}, "x", any},
        {{"/S", "/IMAGE", "C:\\My Pictures\\a.jpg", "-Pictures", "/images", "%USERPROFILE%\\Depth"},
         "%USERPROFILE%\\Depth",
         "C:\\My Pictures\\a.jpg",
         any},
        {{"-scale", "2", "--IMAGES", "D:\\x"}, "D:\\x", {}, none},
        {{"-image", "a", "-image", "b"}, {}, "b", none},
        {{"-imagesx", "a", "-", "--"}, {}, {}, none},
        // A value is the next word, whatever it looks like.
        {{"-images", "-pictures"}, "-pictures", {}, none},
        {{"-image", "/images", "x"}, {}, "/images", none},
    };
    for (Platform platform : {Platform::Linux, Platform::Windows}) {
        for (const auto& c : cases) {
            const Options options = ReadOptions(c.words, platform);
            EXPECT_EQ(options.pictures.folder, c.folder) << Line(c.words);
            EXPECT_EQ(options.pictures.single_picture, c.picture) << Line(c.words);
            EXPECT_EQ(options.pictures.kinds, c.kinds) << Line(c.words);
            EXPECT_EQ(options.error, "") << Line(c.words);
        }
    }
}

TEST(ReadOptions, APathOptionWithoutItsPathIsAUsageErrorNamingTheOptionAsWritten)
{
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{"-image"}, "-image needs a picture: -image FILE"},
        {{"-pictures", "-image"}, "-image needs a picture: -image FILE"},
        {{"/images", ""}, "/images needs a folder: /images DIR"},
        {{"--Images"}, "--Images needs a folder: --Images DIR"},
        {{"-images", "a", "--images"}, "--images needs a folder: --images DIR"},
        // The first error is the one told; the reading goes on.
        {{"-scale", "abc", "-images"},
         "\"abc\" is not a scale: -scale takes a number from 0.5 to 4 (the "
         "display's density over 96 dpi), as in -scale 2"},
        {{"-images", "-scale", "abc"}, ""},
    };
    for (Platform platform : {Platform::Linux, Platform::Windows})
        for (const auto& [words, error] : cases)
            EXPECT_EQ(ReadOptions(words, platform).error, error) << Line(words);
    EXPECT_EQ(ReadOptions({"-images", "a", "--images"}, Platform::Linux).pictures.folder, std::nullopt);
    EXPECT_EQ(ReadOptions({"-scale", "abc", "-image", "x"}, Platform::Linux).pictures.single_picture, "x");
}

TEST(ReadOptions, EachPlatformTakesItsOwnRowsAndPassesOverTheOthers)
{
    const Options linux_options =
        ReadOptions({"-root", "-window-id", "0x2a", "/c:12", "/p", "34"}, Platform::Linux);
    EXPECT_TRUE(linux_options.root);
    EXPECT_EQ(linux_options.window_id, "0x2a");
    EXPECT_EQ(linux_options.mode, SaverMode::Show);
    EXPECT_EQ(linux_options.window, 0u);

    const Options windows_options =
        ReadOptions({"-root", "-window-id", "0x2a", "/c:12", "/p", "34"}, Platform::Windows);
    EXPECT_FALSE(windows_options.root);
    EXPECT_EQ(windows_options.window_id, std::nullopt);
    EXPECT_EQ(windows_options.mode, SaverMode::Preview);
    EXPECT_EQ(windows_options.window, 34u);

    // The host window's options in every spelling; one without its id is passed over.
    const Options spelled = ReadOptions({"/ROOT", "--Window-Id", "77"}, Platform::Linux);
    EXPECT_TRUE(spelled.root);
    EXPECT_EQ(spelled.window_id, "77");
    EXPECT_EQ(ReadOptions({"-window-id"}, Platform::Linux).window_id, std::nullopt);
    EXPECT_EQ(ReadOptions({"-window-id", "-root"}, Platform::Linux).window_id, "-root");
    EXPECT_FALSE(ReadOptions({"-window-id", "-root"}, Platform::Linux).root);
}

TEST(ReadOptions, TheSwitchesTheSystemPassesAScreenSaver)
{
    struct Case {
        std::vector<std::string> words;
        SaverMode mode;
        std::uintptr_t window;
    } cases[] = {
        {{}, SaverMode::Show, 0},
        {{"/s"}, SaverMode::Show, 0},
        {{"-S"}, SaverMode::Show, 0},
        {{"/c"}, SaverMode::Configure, 0},
        {{"/C:1234"}, SaverMode::Configure, 1234},
        {{"-c", "5678"}, SaverMode::Configure, 5678},
        {{"--c", "7"}, SaverMode::Configure, 7},
        {{"/c:", "12"}, SaverMode::Configure, 12},
        {{"/c", "abc"}, SaverMode::Configure, 0},
        {{"/c:12ab"}, SaverMode::Configure, 12},
        {{"/p", "1234"}, SaverMode::Preview, 1234},
        {{"/P:987654"}, SaverMode::Preview, 987654},
        {{"-p", "42"}, SaverMode::Preview, 42},
        {{"/p"}, SaverMode::Show, 0},
        {{"/p", "abc"}, SaverMode::Show, 0},
        {{"/p:abc"}, SaverMode::Show, 0},
        {{"/p", "99999999999999999999999"}, SaverMode::Show, 0},
        {{"/p", "18446744073709551615"}, SaverMode::Preview, UINTPTR_MAX},
        {{"/p1234"}, SaverMode::Show, 0},
        {{"/x"}, SaverMode::Show, 0},
        {{"/settings"}, SaverMode::Show, 0},
        {{"hello"}, SaverMode::Show, 0},
        {{"-scale", "2", "/p", "1234"}, SaverMode::Preview, 1234},
        {{"/p:1234", "/s"}, SaverMode::Show, 0},
        {{"/s", "/c:5"}, SaverMode::Configure, 5},
    };
    static_assert(sizeof(std::uintptr_t) == 8, "the largest handle above is 64-bit");
    for (const auto& c : cases) {
        const Options options = ReadOptions(c.words, Platform::Windows);
        EXPECT_EQ(options.mode, c.mode) << Line(c.words);
        EXPECT_EQ(options.window, c.window) << Line(c.words);
        EXPECT_EQ(options.error, "") << Line(c.words);
    }
    // A handle is only a word of digits: an option after the switch stays an option.
    const Options configure = ReadOptions({"/c", "-images", "D"}, Platform::Windows);
    EXPECT_EQ(configure.mode, SaverMode::Configure);
    EXPECT_EQ(configure.pictures.folder, "D");
}

TEST(ReadOptions, HelpAndTheVersionAnywhereOnTheLine)
{
    struct Case {
        std::vector<std::string> words;
        bool linux_help, windows_help, version;
    } cases[] = {
        {{"--help"}, true, true, false},
        {{"-h"}, true, true, false},
        {{"/HELP"}, true, true, false},
        {{"-images", "D", "-H"}, true, true, false},
        {{"/?"}, false, true, false},
        {{"-?"}, false, true, false},
        {{"--version"}, false, false, true},
        {{"-Version", "--help"}, true, true, true},
        // A value is a value: a folder named --help.
        {{"-images", "--help"}, false, false, false},
        {{"-helpme", "-v", "--versions"}, false, false, false},
        // A usage error before them does not hide them.
        {{"-scale", "x", "--help"}, true, true, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ReadOptions(c.words, Platform::Linux).help, c.linux_help) << Line(c.words);
        EXPECT_EQ(ReadOptions(c.words, Platform::Windows).help, c.windows_help) << Line(c.words);
        EXPECT_EQ(ReadOptions(c.words, Platform::Linux).version, c.version) << Line(c.words);
    }
}

// GCC 12 warns of an overlap that cannot happen in "literal" + string (-Wrestrict): appended instead.
std::string Around(std::string_view before, std::string_view text, std::string_view after)
{
    return std::string(before).append(text).append(after);
}

TEST(UsageText, ListsEveryOptionOfThePlatformAndNoOther)
{
    const std::string linux_usage = UsageText(Platform::Linux);
    const std::string windows_usage = UsageText(Platform::Windows);
    for (const std::string shown : {"-root", "-window-id ID", "-images DIR", "-image FILE", "-pictures",
                                    "-scale S", "-help, -h", "-version"}) {
        EXPECT_NE(linux_usage.find(Around("  ", shown, "  ")), std::string::npos) << shown;
        EXPECT_NE(UsageLine(Platform::Linux).find(Around("[", shown.substr(0, shown.find(',')), "]")),
                  std::string::npos)
            << shown;
    }
    for (const char* shown : {"/s", "/c [HWND]", "/p HWND", "/images DIR", "/scale S", "/help, /h, /?"})
        EXPECT_NE(windows_usage.find(Around("  ", shown, "\t")), std::string::npos) << shown;
    EXPECT_EQ(linux_usage.find("/p HWND"), std::string::npos);
    EXPECT_EQ(windows_usage.find("-root"), std::string::npos);
    EXPECT_EQ(linux_usage.rfind("usage: sorvane [-root] ", 0), 0u) << linux_usage;
    EXPECT_EQ(windows_usage.rfind("usage: sorvane.scr [/s] ", 0), 0u) << windows_usage;
    // On Linux the usage line fits a terminal of 80 columns, its lines after the first under the
    // first option; a message box on Windows breaks its lines itself.
    EXPECT_EQ(UsageLine(Platform::Windows).find('\n'), std::string::npos);
    {
        const std::string line = UsageLine(Platform::Linux);
        EXPECT_NE(line.find('\n'), std::string::npos) << line;
        std::size_t start = 0;
        for (std::size_t end; (end = line.find('\n', start)) != std::string::npos; start = end + 1) {
            EXPECT_LE(end - start, 79u) << line;
            EXPECT_EQ(line.substr(end + 1, 7), "       ") << line;
        }
        EXPECT_LE(line.size() - start, 79u) << line;
    }
    EXPECT_EQ(VersionText("sorvane").rfind("sorvane 1.", 0), 0u) << VersionText("sorvane");
}

} // namespace
} // namespace sorvane
