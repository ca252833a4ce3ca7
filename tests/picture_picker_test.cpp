// The clock's pick in pictures mode: pictures that cannot be used are passed over, each named once
// while its file stays the same, the pick moving on as if they were not there; the messages when
// no picture can be used; and the depth-image mode, which keeps its run-time error.
#include "Fakes.h"
#include "TempFolder.h"
#include "depth/ImagePicker.h"
#include "depth/SampleImages.h"

#include "app/Main.h"
#include "depth/PictureCache.h"
#include "depth/PictureDepth.h"
#include "depth/PicturePicker.h"
#include "rain/Rain.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <numeric>
#include <thread>

namespace sorvane {
namespace {

using testing::FakeServices;
using testing::RecordingForm;
using testing::TempFolder;

RgbaPicture Picture(int seed)
{
    RgbaPicture picture{8, 6, std::vector<std::uint8_t>(8 * 6 * 4)};
    for (std::size_t i = 0; i < picture.rgba.size(); ++i)
        picture.rgba[i] = i % 4 == 3 ? 255 : std::uint8_t(i * (seed + 3) / 7);
    return picture;
}

// A folder of real files (the pick looks at their sizes and times), listed and decoded by the fake.
class PassOverTest : public ::testing::Test {
  protected:
    // A file of `length` bytes; a picture the fake decodes when good, else one it refuses.
    void Put(const std::string& name, bool good, std::size_t length = 1)
    {
        std::filesystem::create_directories(std::filesystem::path(folder / name).parent_path());
        const std::string path = folder.Write(name, std::vector<std::uint8_t>(length, 7));
        if (good)
            services.pictures[path] = Picture(int(name[0]));
        else
            services.pictures.erase(path);
        if (std::none_of(services.entries.begin(), services.entries.end(),
                         [&](const FolderEntry& entry) { return entry.name == name; }))
            services.entries.push_back({name, true});
    }
    std::string Pick(const char* time)
    {
        services.times = {time};
        return PickPicture(folder.String(), services, random, cache).name;
    }
    std::string Refusal(const std::string& name)
    {
        return "passed over until the file changes: cannot load image " + (folder / name) +
               ": no such picture";
    }
    std::vector<std::string> NewNotes()
    {
        std::vector<std::string> notes(services.notes.begin() + long(notes_seen), services.notes.end());
        notes_seen = services.notes.size();
        return notes;
    }

    TempFolder folder{"sorvane-pass-over"};
    FakeServices services;
    Random random;
    PictureCache cache{services};
    std::size_t notes_seen = 0;
};

TEST_F(PassOverTest, PassesOverABadPictureNamingItOnceAndPicksAsIfItWereNotThere)
{
    Put("a.png", true);
    Put("b.jpg", false);
    Put("c.png", true);
    Put("d.gif", false);
    std::filesystem::file_time_type bad_time;
    struct Step {
        const char* what;
        std::function<void()> change;
        const char* time;
        const char* picked;
        std::vector<std::string> named;
    };
    const Step steps[] = {
        // Of 4, second 20 picks the second, b, which fails: of the 3 left it then picks c.
        {"b fails", nullptr, "10:00:20", "c.png", {"b.jpg"}},
        // b is not tried again: of a, c, d second 59 picks d, which fails: of a and c, c.
        {"d fails", nullptr, "10:00:59", "c.png", {"d.gif"}},
        {"both known", nullptr, "10:00:59", "c.png", {}},
        {"the first", nullptr, "10:00:00", "a.png", {}},
        // A bad file that changes is tried again, and named again when it still fails.
        {"b changed, still bad", [&] { Put("b.jpg", false, 2); }, "10:00:30", "c.png", {"b.jpg"}},
        {"b good now",
         [&] {
             bad_time = std::filesystem::last_write_time(folder / "b.jpg");
             Put("b.jpg", true, 3);
         },
         "10:00:30",
         "b.jpg",
         {}},
        // Bad again, its size and time as when it last failed: it changed meanwhile, so it is named.
        {"b bad again as it was",
         [&] {
             Put("b.jpg", false, 2);
             std::filesystem::last_write_time(folder / "b.jpg", bad_time);
         },
         "10:00:30",
         "c.png",
         {"b.jpg"}},
        // The same size with another time is a change too.
        {"d touched, still bad",
         [&] {
             std::filesystem::last_write_time(folder / "d.gif",
                                              std::filesystem::last_write_time(folder / "d.gif") -
                                                  std::chrono::hours(1));
         },
         "10:00:59",
         "c.png",
         {"d.gif"}},
    };
    for (const Step& step : steps) {
        if (step.change)
            step.change();
        EXPECT_EQ(Pick(step.time), step.picked) << step.what;
        std::vector<std::string> named;
        for (const std::string& name : step.named)
            named.push_back(Refusal(name));
        EXPECT_EQ(NewNotes(), named) << step.what;
    }
    EXPECT_TRUE(services.messages.empty());
    EXPECT_TRUE(services.errors.empty());
}

TEST_F(PassOverTest, TriesABadPictureOnlyOnceWhileItsFileStaysTheSame)
{
    Put("a.png", true);
    Put("b.jpg", false);
    for (int second = 0; second < 60; ++second)
        Pick(("10:00:" + std::to_string(second)).c_str());
    EXPECT_EQ(services.decodes, 2);
    EXPECT_EQ(NewNotes(), std::vector<std::string>{Refusal("b.jpg")});
}

TEST_F(PassOverTest, WithNoPictureThatCanBeUsedShowsThePicturesMessageAndEnds)
{
    Put("a.jpg", false);
    Put("sub/b.png", false, 2);
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            Pick("10:00:45");
            ADD_FAILURE() << "picked from a folder whose every picture fails";
        } catch (const ProgramEnd& end) {
            EXPECT_EQ(end.exit_code, ExitNoImages);
        }
    }
    EXPECT_EQ(NewNotes(), (std::vector<std::string>{Refusal("sub/b.png"), Refusal("a.jpg")}));
    ASSERT_EQ(services.messages.size(), 2u);
    EXPECT_EQ(services.captions[0], "Sorvane");
    const std::string expected =
        "None of the 2 pictures in the folder " + folder.String() +
        " or its subfolders can be shown (cannot load image " + (folder / "a.jpg") +
        ": no such picture): please place at least one picture there that can be (PNG, "
        "JPEG, GIF, BMP, TIFF or HEIC), or choose another folder";
    EXPECT_EQ(services.messages[0], expected);
    EXPECT_EQ(services.messages[1], expected);
}

TEST(PickPicture, AFolderWithoutPicturesHasAMessageOfItsOwnNamingTheKindsTaken)
{
    for (bool exists : {true, false}) {
        FakeServices services;
        services.folder_exists = exists;
        services.entries = {
            {".hidden.jpg", true}, {"sub/.hidden.png", true}, {"x.jpg", false}, {"notes.txt", true}};
        Random random;
        PictureCache cache(services);
        EXPECT_THROW(PickPicture("/photos", services, random, cache), ProgramEnd);
        ASSERT_EQ(services.messages.size(), 1u);
        EXPECT_EQ(services.messages[0],
                  "No pictures found in the folder /photos or its subfolders: please place at "
                  "least one picture there (PNG, JPEG, GIF, BMP, TIFF or HEIC), or choose another "
                  "folder");
        EXPECT_TRUE(services.notes.empty());
    }
}

TEST(PickPicture, PicksAmongTheSubfoldersPicturesAndNamesThePickByItsPathInTheFolder)
{
    FakeServices services;
    services.separator = '\\';
    services.entries = {{"a.jpg", true}, {"2023\\b.png", true}, {"2023\\x\\c.gif", true}};
    for (const auto& entry : services.entries)
        services.pictures["C:\\photos\\" + entry.name] = Picture(int(entry.name.size()));
    Random random;
    PictureCache cache(services);
    const std::pair<const char*, const char*> cases[] = {
        {"1:00:00", "a.jpg"}, {"1:00:25", "2023\\b.png"}, {"1:00:59", "2023\\x\\c.gif"}};
    for (const auto& [time, expected] : cases) {
        services.times = {time};
        const PicturePick pick = PickPicture("C:\\photos", services, random, cache);
        EXPECT_EQ(pick.name, expected) << time;
        EXPECT_EQ(pick.map.Pixels,
                  DepthMapFromPicture(services.pictures[std::string("C:\\photos\\") + expected]).Pixels);
    }
}

// Messages and notes in the order the program gives them.
class OrderedServices : public FakeServices {
  public:
    std::vector<std::string> said;
    void ShowMessage(const std::string& text, const std::string& caption) override
    {
        said.push_back("message: " + text);
        FakeServices::ShowMessage(text, caption);
    }
    void Note(const std::string& text) override
    {
        said.push_back("note: " + text);
        FakeServices::Note(text);
    }
};

TEST(DepthImageMode, AFolderOfPhotosGetsTheNoImagesMessageAndThenTheWayToShowThem)
{
    struct Case {
        std::vector<FolderEntry> entries;
        const char* note; // "" for none
    } cases[] = {
        {{{"a.jpg", true}, {"2023/b.PNG", true}, {"2023/c.gif", true}},
         "note: /images holds 3 pictures (in it or its subfolders) but no BMP of its own; to show pictures "
         "of any "
         "kind, run the saver with -pictures"},
        {{{"2023/b.tif", true}},
         "note: /images holds 1 picture (in it or its subfolders) but no BMP of its own; to show pictures of "
         "any "
         "kind, run the saver with -pictures"},
        {{{"notes.txt", true}, {".a.jpg", true}}, ""},
        {{}, ""},
    };
    for (const Case& c : cases) {
        OrderedServices services;
        services.entries = c.entries;
        Random random;
        EXPECT_THROW(PickImageFile("/images", services, random), ProgramEnd);
        std::vector<std::string> expected = {
            "message: No images found, please create folder /images and place at least one stereographic "
            "grayscale "
            "image in 24 bit color bmp format. must be square ie.. 256X256 pixels"};
        if (*c.note)
            expected.push_back(c.note);
        EXPECT_EQ(services.said, expected);
    }
}

TEST(DepthImageMode, ABadBmpStillEndsTheProgramWithItsRunTimeError)
{
    TempFolder folder("sorvane-depth-mode");
    FakeServices services;
    folder.Write("a.bmp", MakeSampleImages().front().bmp);
    folder.Write("b.bmp", {'B', 'M', 1, 2, 3});
    services.entries = {{"a.bmp", true}, {"b.bmp", true}};
    services.times = {"10:00:59"};
    RecordingForm form(320, 200);
    EXPECT_EQ(RunProgram(form, services, PictureSettings{folder.String(), "", PictureKinds::DepthBitmaps}),
              ExitRunTimeError);
    ASSERT_EQ(services.errors.size(), 1u);
    EXPECT_EQ(
        services.errors[0].rfind("cannot load image " + (folder / "b.bmp") + ": the file is 5 bytes long", 0),
        0u)
        << services.errors[0];
    EXPECT_TRUE(services.notes.empty());
    EXPECT_EQ(services.decodes, 0);
}

// Every image the rain loads, with the sum of its gray levels.
class Loads : public RainObserver {
  public:
    std::vector<std::string> images;
    void ImageLoaded(const std::string& name, const DepthMap& map) override
    {
        images.push_back(name + " " +
                         std::to_string(std::accumulate(map.Pixels.begin(), map.Pixels.end(), 0L)));
    }
    void FrameStarted(long) override {}
    void GlyphStamped(int, int, int, int, Colour, float, int) override {}
    void EraserStamped(int, int, int, int, float) override {}
    void Flashed(Colour) override {}
    void FlashWithheld(Colour) override {}
};

// The work ahead makes the maps of bad pictures too, and finds them bad before the clock comes to
// them; what the rain shows and what the output says stay the same.
TEST(PictureRain, GoesOnPastBadPicturesAlikeWhetherTheMapsAreMadeAheadOrNot)
{
    struct Run {
        std::vector<std::string> images, notes;
        int code = -1;
    };
    auto run = [](bool ahead) {
        FakeServices services;
        int seed = 0;
        for (const char* name : {"a.png", "b.jpg", "c/d.png", "c/e.gif", "f.tif", "g/h/i.jpg", "j.png"}) {
            services.entries.push_back({name, true});
            if (++seed % 2 == 1)
                services.pictures[std::string("/pictures/") + name] = Picture(seed);
        }
        for (int minute = 0; minute < 40; ++minute)
            for (int second = 0; second < 60; second += 7)
                services.times.push_back("9:" + std::to_string(10 + minute) + ":" + std::to_string(second));
        if (ahead)
            services.background = [](std::function<void()> work) {
                return std::make_unique<testing::ThreadWork>(std::move(work));
            };
        testing::QuietForm form(200, 150);
        Loads loads;
        Run result;
        result.code = RunProgram(form, services, PictureSettings{"/pictures", "", PictureKinds::AnyPicture},
                                 {.observer = &loads, .frame_limit = 8000});
        result.images = loads.images;
        result.notes = services.notes;
        return result;
    };
    const Run now = run(false), ahead = run(true);
    EXPECT_EQ(now.code, ExitClean);
    EXPECT_GT(now.images.size(), 10u);
    EXPECT_EQ(now.images, ahead.images);
    EXPECT_EQ(now.notes, ahead.notes);
    // Each of the three bad pictures named once.
    EXPECT_EQ(now.notes.size(), 3u);
    for (const char* bad : {"b.jpg", "c/e.gif", "g/h/i.jpg"})
        EXPECT_EQ(std::count(now.notes.begin(), now.notes.end(),
                             std::string("passed over until the file changes: cannot load image /pictures/") +
                                 bad + ": no such picture"),
                  1)
            << bad;
}

TEST(PictureRain, ABadPictureIsNamedOnceForAllTheScreensThatShareTheMaps)
{
    FakeServices services;
    services.entries = {{"a.png", true}, {"b.jpg", true}};
    services.pictures["/pictures/a.png"] = Picture(1);
    services.times = {"10:00:59"};
    RecordingForm left(320, 200), right(320, 200);
    auto cache = std::make_shared<PictureCache>(services);
    Rain one(left, services, cache, "/pictures"), two(right, services, cache, "/pictures");
    for (Rain* rain : {&one, &two}) {
        rain->kinds = PictureKinds::AnyPicture;
        BeginImageCycle(*rain);
        EXPECT_EQ(rain->map.Pixels, LoadPictureDepthMap(services, "/pictures/a.png", {320, 200}).Pixels);
    }
    EXPECT_EQ(services.notes.size(), 1u);
}

} // namespace
} // namespace sorvane
