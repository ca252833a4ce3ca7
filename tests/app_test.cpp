// Start-up: the image folder, how the program ends, and the screen-saver switches.
#include "Fakes.h"
#include "TempFolder.h"

#include "app/Main.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace sorvane {
namespace {

using testing::FakeServices;
using testing::RecordingForm;
using testing::TempFolder;

TEST(InitImageFolder, AppendsTheFolderNameAndKeepsARootsDoubleSeparator)
{
    FakeServices services;
    services.executable_folder = "/usr/lib/sorvane";
    EXPECT_EQ(InitImageFolder(services), "/usr/lib/sorvane/SorvaneBMP");
    services.executable_folder = "C:\\";
    services.separator = '\\';
    EXPECT_EQ(InitImageFolder(services), "C:\\\\SorvaneBMP");
    services.executable_folder = "C:\\Windows\\System32";
    EXPECT_EQ(InitImageFolder(services), "C:\\Windows\\System32\\SorvaneBMP");
}

class MainTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        std::filesystem::create_directory(folder.Path() / "SorvaneBMP");
        services.executable_folder = folder.String();
    }

    void Write(const std::string& name, const std::vector<std::uint8_t>& bytes)
    {
        folder.Write("SorvaneBMP/" + name, bytes);
        services.entries.push_back({name, true});
    }

    TempFolder folder{"sorvane-main"};
    FakeServices services;
    RecordingForm form{320, 200};
};

TEST_F(MainTest, AClickEndsCleanlyAtTheNextEventProcessing)
{
    Write("sphere.bmp", MakeSampleImages().front().bmp);
    int events = 0;
    std::size_t calls_at_click = 0;
    form.on_events = [&] {
        if (++events == 2) {
            calls_at_click = form.calls.size();
            throw ProgramEnd{0};
        }
    };
    // Should the click be lost, the run ends at its third pause rather than never.
    services.pause_limit = 3;
    EXPECT_EQ(Main(form, services), 0);
    // The click came during the first frame: it ends at that frame's event processing, before
    // its pause and before any further drawing.
    EXPECT_EQ(services.pauses, 0);
    EXPECT_EQ(events, 2);
    EXPECT_EQ(form.calls.size(), calls_at_click) << "the window was used after the click";
    EXPECT_TRUE(services.errors.empty());
}

TEST_F(MainTest, NoImagesShowsTheMessageAndEndsWithExitCodeTwo)
{
    EXPECT_EQ(Main(form, services), 2);
    ASSERT_EQ(services.messages.size(), 1u);
    EXPECT_NE(services.messages[0].find(folder.String() + "/SorvaneBMP and place"), std::string::npos);
}

TEST_F(MainTest, ABadImageIsARunTimeErrorWithExitCodeOne)
{
    Write("broken.bmp", {'B', 'M', 1, 2, 3});
    EXPECT_EQ(Main(form, services), 1);
    ASSERT_EQ(services.errors.size(), 1u);
    EXPECT_NE(services.errors[0].find("broken.bmp"), std::string::npos);
    EXPECT_NE(services.errors[0].find("too short"), std::string::npos);
}

TEST(ParseSwitches, ReadsTheFormsTheSystemPasses)
{
    struct Case {
        const char* line;
        SaverMode mode;
        std::uintptr_t window;
    } cases[] = {
        {"", SaverMode::Show, 0},
        {"/s", SaverMode::Show, 0},
        {"-S", SaverMode::Show, 0},
        {"  /s  ", SaverMode::Show, 0},
        {"/c", SaverMode::Configure, 0},
        {"/C:1234", SaverMode::Configure, 1234},
        {"-c 5678", SaverMode::Configure, 5678},
        {"/p 1234", SaverMode::Preview, 1234},
        {"/P:987654", SaverMode::Preview, 987654},
        {"-p   42", SaverMode::Preview, 42},
        {"/p", SaverMode::Show, 0},
        {"/p abc", SaverMode::Show, 0},
        {"/p 99999999999999999999999", SaverMode::Show, 0},
        {"/x", SaverMode::Show, 0},
        {"/settings", SaverMode::Show, 0},
        {"hello", SaverMode::Show, 0},
    };
    for (const auto& c : cases) {
        Switches switches = ParseSwitches(c.line);
        EXPECT_EQ(switches.mode, c.mode) << '"' << c.line << '"';
        EXPECT_EQ(switches.window, c.window) << '"' << c.line << '"';
    }
}

TEST(ReadPictureOptions, ReadsTheThreeSettingsInEitherSpellingAndLeavesTheRest)
{
    using Kinds = std::optional<PictureKinds>;
    const Kinds any = PictureKinds::AnyPicture, none = std::nullopt;
    struct Case {
        std::vector<std::string> arguments;
        OptionSpelling spelling;
        std::optional<std::string> folder, picture;
        Kinds kinds;
        std::vector<std::string> others;
    } cases[] = {
        {{}, OptionSpelling::Posix, {}, {}, none, {}},
        {{"-images", "a b", "-image", "c.png", "-pictures"}, OptionSpelling::Posix, "a b", "c.png", any, {}},
        {{"--image", "x.jpg", "--pictures", "-root"}, OptionSpelling::Posix, {}, "x.jpg", any, {"-root"}},
        {{"-Pictures", "/image", "x"}, OptionSpelling::Posix, {}, {}, none, {"-Pictures", "/image", "x"}},
        {{"/S", "/IMAGE", "C:\\My Pictures\\a.jpg", "-Pictures", "/images", "%USERPROFILE%\\Depth"},
         OptionSpelling::Windows,
         "%USERPROFILE%\\Depth",
         "C:\\My Pictures\\a.jpg",
         any,
         {"/S"}},
        {{"-scale", "2", "--IMAGES", "D:\\x"}, OptionSpelling::Windows, "D:\\x", {}, none, {"-scale", "2"}},
        {{"-image", "a", "-image", "b"}, OptionSpelling::Posix, {}, "b", none, {}},
        {{"-imagesx", "a", "-", "--"}, OptionSpelling::Posix, {}, {}, none, {"-imagesx", "a", "-", "--"}},
    };
    for (const auto& c : cases) {
        const PictureOptions options = ReadPictureOptions(c.arguments, c.spelling);
        const std::string line = c.arguments.empty() ? "" : c.arguments.front();
        EXPECT_EQ(options.folder, c.folder) << line;
        EXPECT_EQ(options.single_picture, c.picture) << line;
        EXPECT_EQ(options.kinds, c.kinds) << line;
        EXPECT_EQ(options.others, c.others) << line;
        EXPECT_EQ(options.error, "") << line;
    }
    EXPECT_EQ(ReadPictureOptions({"-image"}).error, "-image needs a picture: -image FILE");
    EXPECT_EQ(ReadPictureOptions({"/images", ""}, OptionSpelling::Windows).error,
              "/images needs a folder: /images DIR");
    EXPECT_EQ(ReadPictureOptions({"-images", "a", "--images"}).folder, std::nullopt);
}

} // namespace
} // namespace sorvane
