// Pictures of any kind in the rain: the maps kept and made ahead, the picker over pictures, the
// single picture, and a run that is the same whether or not the maps are made ahead.
#include "Fakes.h"
#include "TempFolder.h"
#include "depth/ImagePicker.h"
#include "depth/SampleImages.h"

#include "app/Main.h"
#include "depth/PictureCache.h"
#include "depth/PictureDepth.h"
#include "rain/Rain.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <numeric>
#include <set>
#include <thread>

namespace sorvane {
namespace {

using testing::FakeServices;
using testing::RecordingForm;
using testing::TempFolder;

// A picture told apart from others by its seed.
RgbaPicture Picture(int seed, int width = 40, int height = 30)
{
    // Four bytes a pixel, so the default 40 by 30 takes 4800. The cast comes first so that the
    // product is worked out in size_t, not int.
    RgbaPicture picture{width, height, std::vector<std::uint8_t>(std::size_t(width) * height * 4)};
    // Every fourth byte is alpha and stays opaque. The others follow the seed, cut to eight bits:
    // byte 8 is 8 * 4 / 7 = 4 for seed 1 and 8 * 5 / 7 = 5 for seed 2.
    for (std::size_t i = 0; i < picture.rgba.size(); ++i)
        picture.rgba[i] = i % 4 == 3 ? 255 : std::uint8_t(i * (seed + 3) / 7);
    return picture;
}

// A handle with nothing left to wait for.
class DoneWork : public BackgroundWork {};

// Background work that is over before StartInBackground returns.
std::unique_ptr<BackgroundWork> RunAtOnce(std::function<void()> work)
{
    // Running on the caller's thread lets a test check decodes right after PrepareAhead, with no
    // waiting or locking.
    work();
    return std::make_unique<DoneWork>();
}

std::unique_ptr<BackgroundWork> RunOnAThread(std::function<void()> work)
{
    return std::make_unique<testing::ThreadWork>(std::move(work));
}

// Each test gets a fresh folder and fresh services. Both outlive the caches, which are locals of
// the test bodies.
class PictureCacheTest : public ::testing::Test {
  protected:
    // A file on disk (the cache looks at its size and time) with a picture the fake decodes.
    std::string Add(const std::string& name, int seed)
    {
        // The length follows the seed, two bytes for seed 1, so files of different seeds differ in
        // size. The bytes are not a picture; what gets decoded is looked up by path in
        // services.pictures.
        std::string path = folder.Write(name, std::vector<std::uint8_t>(std::size_t(seed) + 1, 7));
        services.pictures[path] = Picture(seed);
        return path;
    }

    TempFolder folder{"sorvane-picture-cache"};
    FakeServices services;
};

TEST_F(PictureCacheTest, MakesAMapOnceAndAgainWhenTheFileChanges)
{
    const std::string path = Add("a.png", 1);
    PictureCache cache(services);
    EXPECT_EQ(cache.Load(path).Pixels, DepthMapFromPicture(Picture(1)).Pixels);
    // Served from the kept map, so the decode count below stays at 1.
    EXPECT_EQ(cache.Load(path).Pixels, DepthMapFromPicture(Picture(1)).Pixels);
    EXPECT_EQ(services.decodes, 1);

    // Another size.
    folder.Write("a.png", {1, 2, 3, 4, 5, 6, 7, 8, 9});
    // The decoded picture changes along with the file, so a stale map would show up as wrong
    // pixels and not just as a wrong count.
    services.pictures[path] = Picture(2);
    EXPECT_EQ(cache.Load(path).Pixels, DepthMapFromPicture(Picture(2)).Pixels);
    EXPECT_EQ(services.decodes, 2);

    // The same size, another time.
    std::filesystem::last_write_time(path, std::filesystem::last_write_time(path) - std::chrono::hours(1));
    // The file is still nine bytes long and its time has moved back an hour, so an older time has
    // to count as a change too.
    services.pictures[path] = Picture(3);
    EXPECT_EQ(cache.Load(path).Pixels, DepthMapFromPicture(Picture(3)).Pixels);
    EXPECT_EQ(services.decodes, 3);
    EXPECT_EQ(cache.MadeNow(), 3);
}

TEST_F(PictureCacheTest, KeepsAMapForEachShapeOfScreenAndMakesItAgainWhenTheDepthFileBesideChanges)
{
    const std::string path = Add("a.jpg", 1);
    PictureCache cache(services);
    const DepthMap wide = cache.Load(path, {1920, 1080});
    const DepthMap square = cache.Load(path, {1024, 1024});
    EXPECT_NE(wide.Pixels, square.Pixels);
    EXPECT_EQ(services.decodes, 2);
    // Both kept: rains of screens of two shapes share the cache.
    EXPECT_EQ(cache.Load(path, {1920, 1080}).Pixels, wide.Pixels);
    EXPECT_EQ(cache.Load(path, {3840, 2160}).Pixels, wide.Pixels); // the same shape
    EXPECT_EQ(services.decodes, 2);

    // A depth file beside it: its map, made again when that file changes.
    const std::string beside = folder.Write("a-depth.png", {1, 2});
    services.pictures[beside] = Picture(7);
    const DepthMap with_depth = cache.Load(path, {1920, 1080});
    EXPECT_NE(with_depth.Pixels, wide.Pixels);
    EXPECT_EQ(services.decodes, 4); // the picture and its depth file
    folder.Write("a-depth.png", {1, 2, 3});
    services.pictures[beside] = Picture(9);
    EXPECT_NE(cache.Load(path, {1920, 1080}).Pixels, with_depth.Pixels);
    EXPECT_EQ(services.decodes, 6);
}

TEST_F(PictureCacheTest, GivesTheDecodersRefusalEachTimeUntilTheFileChanges)
{
    // No picture is registered for this path, which makes the fake decoder refuse it.
    const std::string path = folder.Write("broken.jpg", {1});
    PictureCache cache(services);
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            cache.Load(path);
            // Reached only if Load returns; without it a load that wrongly succeeds would pass
            // unnoticed.
            ADD_FAILURE() << "loaded";
        } catch (const RunTimeError& error) {
            EXPECT_EQ(std::string(error.what()), "cannot load image " + path + ": no such picture");
        }
    }
    // The refusal is kept like a map: two failed loads cost one decode. The longer file written
    // next makes the cache try again.
    EXPECT_EQ(services.decodes, 1);
    folder.Write("broken.jpg", {1, 2});
    services.pictures[path] = Picture(4);
    EXPECT_EQ(cache.Load(path).Pixels, DepthMapFromPicture(Picture(4)).Pixels);
}

TEST_F(PictureCacheTest, RefusesWhatADecoderGivesThatIsNotWhatItSays)
{
    const std::string path = Add("odd.png", 1);
    // Leaves 4799 bytes for a 40 by 30 picture that needs 4800.
    services.pictures[path].rgba.pop_back();
    PictureCache cache(services);
    EXPECT_THROW(cache.Load(path), RunTimeError);
}

TEST_F(PictureCacheTest, MakesTheMapsAheadAndForgetsThoseNoLongerWanted)
{
    const std::string a = Add("a.png", 1), b = Add("b.png", 2), c = Add("c.png", 3);
    services.background = RunAtOnce;
    PictureCache cache(services);
    std::vector<std::string> order;
    // Runs inside PrepareAhead here, because the background work is done at once. The recorded
    // order must be the order asked for, not the alphabetical one.
    services.on_decode = [&](const PictureRequest& request) {
        order.push_back(request.path);
        EXPECT_EQ(request.least_side, DepthMapSide);
        EXPECT_NE(request.abandoned, nullptr);
    };
    cache.PrepareAhead({c, a});
    EXPECT_EQ(order, (std::vector<std::string>{c, a}));
    // Decodes from here on are neither recorded nor held to the checks meant for work ahead.
    services.on_decode = nullptr;
    EXPECT_EQ(cache.Load(a).Pixels, DepthMapFromPicture(Picture(1)).Pixels);
    EXPECT_EQ(cache.Load(c).Pixels, DepthMapFromPicture(Picture(3)).Pixels);
    EXPECT_EQ(cache.MadeAhead(), 2);
    EXPECT_EQ(cache.MadeNow(), 0);

    // Wanted again: nothing to make. No longer wanted: forgotten, made again when asked for.
    cache.PrepareAhead({c, a});
    cache.PrepareAhead({b});
    // Two decodes for c and a, none for the repeated request, one for b. Asking for b alone drops
    // a, so loading it below is the fourth decode and the only one counted as made now.
    EXPECT_EQ(services.decodes, 3);
    cache.Load(a);
    EXPECT_EQ(services.decodes, 4);
    EXPECT_EQ(cache.MadeNow(), 1);
}

TEST_F(PictureCacheTest, WithoutBackgroundWorkMakesEachMapWhenAskedFor)
{
    const std::string a = Add("a.png", 1);
    PictureCache cache(services);
    cache.PrepareAhead({a});
    // With services.background left unset, preparing makes nothing and the work falls to Load.
    EXPECT_EQ(services.decodes, 0);
    cache.Load(a);
    EXPECT_EQ(cache.MadeNow(), 1);
}

TEST_F(PictureCacheTest, AbandonsTheWorkAheadWhenItGoes)
{
    const std::string a = Add("a.png", 1);
    services.background = RunOnAThread;
    // Atomic because the worker thread writes them while the test thread reads. They are declared
    // outside the cache's scope so that they outlive the worker.
    std::atomic<bool> started{false}, saw_abandoned{false};
    services.on_decode = [&](const PictureRequest& request) {
        started = true;
        // A long decode that looks at the flag between its pieces; ten seconds at most.
        for (int piece = 0; piece < 10000 && !request.abandoned->load(); ++piece)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        saw_abandoned = request.abandoned->load();
    };
    {
        PictureCache cache(services);
        cache.PrepareAhead({a});
        // Without this wait the cache could go before the decode began, and the flag would never
        // be looked at.
        while (!started)
            std::this_thread::yield();
    }
    // Leaving the scope destroyed the cache, which has to raise the flag and wait for the worker;
    // only then is this value settled.
    EXPECT_TRUE(saw_abandoned);
}

// Work ahead that waits until the test runs it, as a thread would that has not started yet.
struct HeldWork {
    std::vector<std::function<void()>> works;
    std::unique_ptr<BackgroundWork> Start(std::function<void()> work)
    {
        works.push_back(std::move(work));
        return std::make_unique<DoneWork>();
    }
    void RunAll()
    {
        for (auto& work : works)
            work();
        works.clear();
    }
};

// Rains of screens of two shapes that share the cache and take turns: the work ahead is made once for
// both shapes, not started again at every turn, and each shape's maps are all made ahead.
TEST_F(PictureCacheTest, ScreensOfTwoShapesTakingTurnsShareTheWorkAhead)
{
    const std::string a = Add("a.png", 1), b = Add("b.png", 2), c = Add("c.png", 3);
    HeldWork held;
    int started = 0;
    services.background = [&](std::function<void()> work) {
        ++started;
        return held.Start(std::move(work));
    };
    const PictureFit wide{1920, 1080}, square{1024, 1024};
    PictureCache cache(services);
    // Each rain loads its picture, then asks for what its clock may pick next, turn after turn.
    for (int turn = 0; turn < 6; ++turn) {
        const PictureFit fit = turn % 2 == 0 ? wide : square;
        cache.Load(c, fit);
        cache.PrepareAhead({a, b});
    }
    EXPECT_EQ(started, 2) << "once for the first shape, once more when the second came";
    held.RunAll();
    const int made_now = cache.MadeNow();
    for (const PictureFit& fit : {wide, square}) {
        cache.Load(a, fit);
        cache.Load(b, fit);
    }
    EXPECT_EQ(cache.MadeNow(), made_now) << "every map of both shapes was made ahead";
    EXPECT_EQ(cache.MadeAhead(), 4);
    // Asked again, nothing more to make for either shape.
    for (const PictureFit& fit : {wide, square}) {
        cache.Load(c, fit);
        cache.PrepareAhead({a, b});
    }
    EXPECT_EQ(started, 2);
}

TEST(PickableAfter, TakesWhatSomeSecondPicksFromTheOneAfterTheCurrentRound)
{
    // Three names are few enough that some second picks each of them, so all come back, starting
    // after "b" and wrapping round to "b" itself.
    EXPECT_EQ(PickableAfter({"a", "b", "c"}, "b"), (std::vector<std::string>{"c", "a", "b"}));
    EXPECT_EQ(PickableAfter({"a", "b", "c"}, "x"), (std::vector<std::string>{"a", "b", "c"}));
    std::vector<std::string> many;
    for (int i = 0; i < 150; ++i)
        many.push_back(std::to_string(1000 + i));
    // The names run from "1000" to "1149", and the current one is index 0, which second 0 picks;
    // it therefore comes last, after a full round.
    const auto pickable = PickableAfter(many, "1000");
    ASSERT_EQ(pickable.size(), 60u);
    // Second s picks floor(s * 150 / 60): 0, 2, 5, 7, 10, ...
    EXPECT_EQ(pickable.front(), "1002");
    EXPECT_EQ(pickable[1], "1005");
    EXPECT_EQ(pickable.back(), "1000");
    // The 60 seconds pick 60 different names, as the step is 2.5, so with the size checked above
    // the list holds exactly these.
    for (int second = 0; second < 60; ++second)
        EXPECT_NE(std::find(pickable.begin(), pickable.end(), many[std::size_t(PickIndex(second, 150))]),
                  pickable.end());
}

// The map of a picture fitted whole into what a 1024 x 768 screen shows, as the rain asks for it.
std::vector<std::uint8_t> OnTheScreen(const RgbaPicture& picture)
{
    return PlacedGray(picture, DepthMapSide,
                      PlaceInMap(picture.width, picture.height, DepthMapSide, {1024, 768}));
}

struct PictureRain {
    PictureRain()
    {
        rain.ImageFolder = "/pictures";
        rain.kinds = PictureKinds::AnyPicture;
        int seed = 0;
        for (const char* name : {"a.png", "b.JPG", "c.txt", "d.bmp", "e.gif", "f.jpeg", "g.TIFF"}) {
            services.entries.push_back({name, true});
            services.pictures[std::string("/pictures/") + name] = Picture(++seed);
        }
    }

    RecordingForm form{1024, 768};
    FakeServices services;
    Random random{1};
    Rain rain{form, services, random, ""};
};

TEST(PictureRainTest, PicksAmongPicturesOfAnyKindAndLoadsTheirMaps)
{
    PictureRain f;
    std::set<std::string> picked;
    for (int second = 0; second < 60; ++second) {
        f.services.times = {"10:00:" + std::to_string(second)};
        BeginImageCycle(f.rain);
        const std::string name =
            f.services.entries[std::size_t(PickIndex(second, 6) + (PickIndex(second, 6) >= 2))].name;
        picked.insert(name);
        ASSERT_EQ(f.rain.map.Pixels, OnTheScreen(f.services.pictures["/pictures/" + name])) << second;
        EXPECT_EQ(f.rain.ColumnScale, 60.0);
    }
    EXPECT_EQ(picked, (std::set<std::string>{"a.png", "b.JPG", "d.bmp", "e.gif", "f.jpeg", "g.TIFF"}));
    EXPECT_EQ(f.services.decodes, 6); // each once, then kept
}

TEST(PictureRainTest, ASinglePictureIsTakenAtEveryCycleWithoutAPickButWithTheSeed)
{
    PictureRain f;
    f.rain.single_picture = "/pictures/e.gif";
    for (const char* time : {"7:00:05", "7:00:59"}) {
        f.services.times = {time};
        BeginImageCycle(f.rain);
        EXPECT_EQ(f.rain.map.Pixels, OnTheScreen(Picture(5)));
        Random seeded(7 * std::stoi(std::string(time).substr(5)));
        EXPECT_EQ(f.rain.FrameBudget, seeded.Below(BudgetRange)) << time;
    }
    EXPECT_EQ(f.services.searches, 0);
    EXPECT_EQ(f.services.decodes, 1);
}

TEST(PictureRainTest, ASingleBmpIsReadByTheBmpLoader)
{
    TempFolder folder("sorvane-single");
    FakeServices services;
    RecordingForm form(320, 200);
    const auto sample = MakeSampleImages().front();
    const std::string path = folder.Write("one.bmp", sample.bmp);
    // The folder does not matter when a single picture is given, and the frame limit is what ends
    // the run.
    const int code = RunProgram(form, services, PictureSettings{"/nowhere", path, PictureKinds::DepthBitmaps},
                                {.frame_limit = 3});
    EXPECT_EQ(code, 0);
    EXPECT_EQ(services.searches, 0);
    EXPECT_EQ(services.decodes, 0);
    EXPECT_TRUE(services.messages.empty());

    // A picture missing or undecodable is a run-time error naming it.
    EXPECT_EQ(RunProgram(form, services,
                         PictureSettings{"/nowhere", folder / "gone.bmp", PictureKinds::DepthBitmaps}),
              ExitRunTimeError);
    // The missing PNG goes to the fake decoder, whose own words end the message checked below.
    EXPECT_EQ(RunProgram(form, services,
                         PictureSettings{"/nowhere", folder / "gone.png", PictureKinds::AnyPicture}),
              ExitRunTimeError);
    // An ASSERT, since the lines below index the list. Two errors also means that the good run
    // reported none.
    ASSERT_EQ(services.errors.size(), 2u);
    // Finding the text at position 0 means the message starts with it; the reason that follows is
    // left open.
    EXPECT_EQ(services.errors[0].rfind("cannot load image " + folder / "gone.bmp" + ": ", 0), 0u);
    EXPECT_EQ(services.errors[1], "cannot load image " + folder / "gone.png" + ": no such picture");
}

// Every image the rain loads, and a count of its stamps.
class Tally : public RainObserver {
  public:
    std::vector<std::string> images;
    long stamps = 0;
    long flashes = 0;
    void ImageLoaded(const std::string& name, const DepthMap& map) override
    {
        // The sum of the pixels goes with the name, so a right name with a wrong map still
        // differs. Starting from 0L makes the sum a long.
        images.push_back(name + " " +
                         std::to_string(std::accumulate(map.Pixels.begin(), map.Pixels.end(), 0L)));
    }
    void FrameStarted(long) override {}
    void GlyphStamped(int, int, int, int, Colour, float, int) override { ++stamps; }
    void EraserStamped(int, int, int, int, float) override { ++stamps; }
    void Flashed(Colour) override { ++flashes; }
    void FlashWithheld(Colour) override { ++flashes; } // a switch all the same
};

TEST(PictureRainTest, TheRainIsTheSameWhetherTheMapsAreMadeAheadOrNot)
{
    auto run = [](bool ahead) {
        FakeServices services;
        PictureRain f;
        services.entries = f.services.entries;
        services.pictures = f.services.pictures;
        for (int minute = 0; minute < 40; ++minute)
            for (int second = 0; second < 60; second += 13)
                services.times.push_back("9:" + std::to_string(10 + minute) + ":" + std::to_string(second));
        if (ahead)
            services.background = RunOnAThread;
        testing::QuietForm form(200, 150);
        Tally tally;
        EXPECT_EQ(RunProgram(form, services, PictureSettings{"/pictures", "", PictureKinds::AnyPicture},
                             {.observer = &tally, .frame_limit = 6000}),
                  0);
        return tally;
    };
    const Tally now = run(false), ahead = run(true);
    EXPECT_GT(now.flashes, 5);
    EXPECT_EQ(now.images, ahead.images);
    EXPECT_EQ(now.stamps, ahead.stamps);
    EXPECT_EQ(std::set<std::string>(now.images.begin(), now.images.end()).size() > 2, true);
}

} // namespace
} // namespace sorvane
