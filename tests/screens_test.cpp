// Several screens, a rain on each, moved by one loop: the same pace for all, each laid out to its
// own screen, screens that come and go, and none at all.
#include "Fakes.h"
#include "RainFixture.h"

#include "app/Main.h"
#include "rain/Rain.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <list>
#include <memory>

namespace sorvane {
namespace {

using testing::BmpHolding;
using testing::Call;
using testing::FakeServices;
using testing::FlatMap;
using testing::RecordingForm;
using testing::TempFolder;

// Screens held in a list, with a script that runs inside every DoEvents (the n-th, from 1): it may
// add or remove screens, or end the program.
class FakeScreens : public ScreenSet {
  public:
    struct Held {
        std::uint64_t id;
        std::unique_ptr<RecordingForm> form;
    };

    RecordingForm& Add(int width, int height)
    {
        held.push_back({++last_id, std::make_unique<RecordingForm>(width, height)});
        return *held.back().form;
    }
    void Remove(const RecordingForm& form)
    {
        held.remove_if([&](const Held& screen) { return screen.form.get() == &form; });
    }

    void Show() override
    {
        ++shows;
        for (Held& screen : held) {
            screen.form->Show();
            screen.form->Maximize();
        }
    }
    std::vector<Screen> Screens() override
    {
        std::vector<Screen> screens;
        for (Held& screen : held)
            screens.push_back({screen.id, screen.form.get()});
        return screens;
    }
    void DoEvents() override
    {
        ++events;
        if (held.empty())
            ++events_with_no_screen;
        if (script)
            script(events);
    }

    std::list<Held> held;
    std::uint64_t last_id = 0;
    int shows = 0;
    int events = 0;
    int events_with_no_screen = 0;
    std::function<void(int)> script;
};

// Counts the frames every rain runs, and where each glyph went.
struct FrameCounter : RainObserver {
    struct Glyph {
        int column, row, x;
    };
    void ImageLoaded(const std::string&, const DepthMap&) override { ++loads; }
    void FrameStarted(long) override { ++frames; }
    void GlyphStamped(int column, int row, int x, int, Colour, float, int) override
    {
        glyphs.push_back({column, row, x});
    }
    std::vector<Glyph> glyphs;
    void EraserStamped(int, int, int, int, float) override {}
    void Flashed(Colour) override { ++flashes; }
    void FlashWithheld(Colour) override { ++flashes; }
    int loads = 0;
    int frames = 0;
    int flashes = 0;
};

struct ScreensFixture {
    ScreensFixture()
    {
        DepthMap map = FlatMap(256, 256, 40);
        // A few bright columns, so that stamps differ in place and size.
        for (int row = 0; row < 256; ++row)
            map.Pixels[std::size_t(row) * 256 + 17] = 250;
        folder.Write("map.bmp", BmpHolding(map));
        services.entries = {{"map.bmp", true}};
        // Every image short, so that runs of a few hundred frames flash often.
        services.times = {"04:00:49"};
    }

    int Run(int frames)
    {
        services.pause_limit = frames;
        return RunProgram(screens, services, PictureSettings{folder.String(), {}, PictureKinds::DepthBitmaps},
                          {.observer = &counter});
    }

    TempFolder folder{"sorvane-screens"};
    FakeServices services;
    FakeScreens screens;
    FrameCounter counter;
};

// The same run on one screen: what each of several screens of that size must show.
std::vector<Call> OneScreenCalls(int width, int height, int frames, int* events = nullptr)
{
    ScreensFixture f;
    RecordingForm& form = f.screens.Add(width, height);
    f.Run(frames);
    if (events)
        *events = f.screens.events;
    return form.calls;
}

TEST(Screens, ScreensOfOneSizeShowTheSameRainAtOnePace)
{
    int one_screen_events = 0;
    const std::vector<Call> alone = OneScreenCalls(1024, 768, 300, &one_screen_events);

    ScreensFixture f;
    RecordingForm& left = f.screens.Add(1024, 768);
    RecordingForm& right = f.screens.Add(1024, 768);
    EXPECT_EQ(f.Run(300), ExitClean);
    EXPECT_EQ(left.calls, alone);
    EXPECT_EQ(right.calls, alone);
    // One pause a frame for both, and their events taken together: as often as for one screen.
    EXPECT_EQ(f.services.pauses, 300);
    EXPECT_EQ(f.counter.frames, 2 * 300);
    EXPECT_EQ(f.screens.events, one_screen_events);
    EXPECT_GT(f.counter.flashes, 2 * 2); // the images switched, in step on both
    EXPECT_EQ(std::count(left.calls.begin(), left.calls.end(), Call("events")), 0);
    EXPECT_EQ(f.screens.shows, 1);
    EXPECT_EQ(left.calls.front(), Call("show"));
}

TEST(Screens, EachRainIsLaidOutToItsOwnScreen)
{
    ScreensFixture f;
    RecordingForm& narrow = f.screens.Add(1024, 768);
    RecordingForm& wide = f.screens.Add(2560, 1440);
    f.Run(40);
    EXPECT_EQ(narrow.calls, OneScreenCalls(1024, 768, 40));
    EXPECT_EQ(wide.calls, OneScreenCalls(2560, 1440, 40));
    // The same characters, each at its own screen's scale: 60 and 150 twips a column.
    const std::vector<Call> narrow_texts = narrow.Texts(), wide_texts = wide.Texts();
    ASSERT_EQ(narrow_texts.size(), wide_texts.size());
    ASSERT_FALSE(narrow_texts.empty());
    bool placed_apart = false;
    for (std::size_t i = 0; i < narrow_texts.size(); ++i) {
        EXPECT_EQ(narrow_texts[i].text, wide_texts[i].text);
        placed_apart = placed_apart || narrow_texts[i].x != wide_texts[i].x;
    }
    EXPECT_TRUE(placed_apart);
}

TEST(Screens, AScreenThatGoesTakesItsRainAndOneThatComesGetsARainOfItsOwn)
{
    ScreensFixture f;
    RecordingForm& stays = f.screens.Add(1024, 768);
    RecordingForm* goes = &f.screens.Add(1024, 768);
    RecordingForm* comes = nullptr;
    std::size_t calls_when_gone = 0;
    f.screens.script = [&](int events) {
        if (events == 30) {
            calls_when_gone = goes->calls.size();
            f.screens.Remove(*goes);
            goes = nullptr;
        }
        if (events == 60)
            comes = &f.screens.Add(1920, 1080);
    };
    EXPECT_EQ(f.Run(200), ExitClean);
    EXPECT_GT(calls_when_gone, 0u);
    // The screen that stayed shows what it would have shown alone.
    EXPECT_EQ(stays.calls, OneScreenCalls(1024, 768, 200));
    ASSERT_NE(comes, nullptr);
    // The new screen starts with an image of its own and nothing falling yet: its first glyphs are
    // all at the top rows, laid out to its width (96 twips a column of 256 on 1920 pixels).
    const std::vector<Call> texts = comes->Texts();
    ASSERT_FALSE(texts.empty());
    EXPECT_LE(texts.front().y, 10);
    EXPECT_EQ(f.counter.loads, 2 + 1 + f.counter.flashes);
}

TEST(Screens, WithNoScreenNothingIsComputedAndTheRainGoesOnWhereItStood)
{
    // Alone and unbroken, for 150 frames.
    const std::vector<Call> unbroken = OneScreenCalls(1024, 768, 150);

    ScreensFixture f;
    RecordingForm* first = &f.screens.Add(1024, 768);
    RecordingForm* back = nullptr;
    std::vector<Call> before;
    f.screens.script = [&](int events) {
        if (events == 50) {
            before = first->calls;
            f.screens.Remove(*first);
            first = nullptr;
        }
        if (events == 70)
            back = &f.screens.Add(1024, 768);
    };
    const int pauses_unseen = 20;
    f.Run(150 + pauses_unseen);
    ASSERT_NE(back, nullptr);
    // No frame ran while there was no screen: 150 frames in all.
    EXPECT_EQ(f.screens.events_with_no_screen, pauses_unseen);
    EXPECT_EQ(f.counter.frames, 150);
    // What the two screens showed, one after the other, is the unbroken rain: the one that came
    // took the rain over where it stood.
    std::vector<Call> joined = RecordingForm(0, 0).Texts();
    for (const std::vector<Call>* calls : {&before, &back->calls})
        for (const Call& call : *calls)
            if (call.what == "text")
                joined.push_back(call);
    std::vector<Call> unbroken_texts;
    for (const Call& call : unbroken)
        if (call.what == "text")
            unbroken_texts.push_back(call);
    EXPECT_EQ(joined, unbroken_texts);
    EXPECT_FALSE(back->Texts().empty());
}

TEST(Screens, AScreenThatChangesItsSizeIsLaidOutAgainAtOnce)
{
    ScreensFixture f;
    f.services.times = {"12:00:00"}; // one long image: the change falls inside it
    RecordingForm& screen = f.screens.Add(1024, 768);
    std::size_t before_change = 0;
    f.screens.script = [&](int events) {
        if (events == 20) {
            screen.Resize(2048, 1152);
            before_change = f.counter.glyphs.size();
        }
    };
    f.Run(40);
    ASSERT_EQ(f.counter.flashes, 0);
    ASSERT_GT(before_change, 0u);
    ASSERT_GT(f.counter.glyphs.size(), before_change);
    // 60 twips a column before, 120 after; column 17 is bright, the others gray 40.
    for (std::size_t i = 0; i < f.counter.glyphs.size(); ++i) {
        const FrameCounter::Glyph& glyph = f.counter.glyphs[i];
        const double scale = i < before_change ? 60.0 : 120.0;
        EXPECT_EQ(glyph.x, StampPosition(glyph.column, scale, 128.0, DepthFor(glyph.column == 17 ? 250 : 40)))
            << "glyph " << i;
    }
}

TEST(Screens, AClickOnAnyScreenEndsThemAll)
{
    ScreensFixture f;
    f.screens.Add(1024, 768);
    f.screens.Add(800, 600);
    f.screens.script = [](int events) {
        if (events == 5)
            throw ProgramEnd{ExitClean};
    };
    EXPECT_EQ(f.Run(0), ExitClean);
    EXPECT_EQ(f.services.pauses, 3); // the first events come before any frame
}

} // namespace
} // namespace sorvane
