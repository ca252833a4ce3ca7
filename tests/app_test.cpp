// Start-up: the image folder and how the program ends.
#include "Fakes.h"
#include "TempFolder.h"
#include "depth/SampleImages.h"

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

} // namespace
} // namespace sorvane
