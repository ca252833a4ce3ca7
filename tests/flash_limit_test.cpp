// The flash limit: no more than three coloured flashes in any second, a fourth switch clearing to
// black without its colour, and nothing else about the rain changed.
#include "Fakes.h"
#include "RainFixture.h"

#include "rain/FlashLimit.h"
#include "rain/Rain.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace sorvane {
namespace {

using testing::Call;
using testing::FlatMap;
using testing::RainFixture;

// 50 frames of at least 20 ms each: the shortest count of frames that surely lasts a second.
constexpr long FramesInASecond = 50;

TEST(FlashLimit, AFourthFlashWithinFiftyFramesIsWithheld)
{
    struct Case {
        std::vector<long> frames;
        std::string expected; // C coloured, W withheld
    } cases[] = {
        {{1, 2, 3}, "CCC"},
        {{1, 2, 3, 4}, "CCCW"},
        {{1, 2, 3, 50}, "CCCW"}, // 49 frames after the first
        {{1, 2, 3, 51}, "CCCC"}, // 50 frames after: at least a second
        {{1, 2, 3, 4, 51, 52, 53, 54}, "CCCWCCCW"},
        {{1, 40, 45, 48, 60}, "CCCWC"}, // the withheld one shows no colour, so counts for nothing
        {{100, 300, 301, 302}, "CCCC"}, // three close flashes after a far one
        {{5, 5 + 999, 5 + 1998, 5 + 2997}, "CCCC"},
    };
    for (const auto& c : cases) {
        FlashLimit limit(FramePauseMilliseconds);
        std::string got;
        for (long frame : c.frames)
            got += limit.Next(frame) == Flash::Coloured ? 'C' : 'W';
        EXPECT_EQ(got, c.expected) << "first flash at frame " << c.frames.front();
    }

    // The window is the fewest frames of the pause that last a second.
    for (auto [pause, frames] : {std::pair{20, 50}, {30, 34}, {16, 63}, {1000, 1}})
        EXPECT_EQ(FlashLimit(pause).WindowFrames(), frames) << pause << " ms";
}

struct FlashRecord {
    long frame;
    Colour colour;
    Flash kind;
};

// Records every flash with the frame it ended.
class FlashLog : public RainObserver {
  public:
    std::vector<FlashRecord> flashes;

    void ImageLoaded(const std::string&, const DepthMap&) override {}
    void FrameStarted(long frame) override { frame_ = frame; }
    void GlyphStamped(int, int, int, int, Colour, float, int) override {}
    void EraserStamped(int, int, int, int, float) override {}
    void Flashed(Colour colour) override { flashes.push_back({frame_, colour, Flash::Coloured}); }
    void FlashWithheld(Colour colour) override { flashes.push_back({frame_, colour, Flash::Withheld}); }

  private:
    long frame_ = 0;
};

// What the window was asked to show at the switches, taken from the window's own record: a
// coloured flash sets the colour and then black, a withheld one black alone.
void ExpectTheWindowShowed(const std::vector<Call>& calls, const std::vector<FlashRecord>& flashes)
{
    std::vector<double> expected, shown;
    for (const auto& flash : flashes) {
        if (flash.kind == Flash::Coloured)
            expected.push_back(flash.colour);
        expected.push_back(0);
    }
    for (const auto& call : calls)
        if (call.what == "back")
            shown.push_back(call.value);
    EXPECT_EQ(shown, expected);
}

// No four coloured flashes within 50 frames, and a flash withheld only where it would have made
// a fourth.
void ExpectWithinTheLimitAndNoFurther(const std::vector<FlashRecord>& flashes)
{
    std::vector<long> coloured;
    for (const auto& flash : flashes) {
        if (flash.kind == Flash::Coloured) {
            coloured.push_back(flash.frame);
            if (coloured.size() >= 4) {
                ASSERT_GE(flash.frame - coloured[coloured.size() - 4], FramesInASecond)
                    << "four coloured flashes by frame " << flash.frame;
            }
        } else {
            ASSERT_GE(coloured.size(), 3u) << "withheld at frame " << flash.frame;
            ASSERT_LT(flash.frame - coloured[coloured.size() - 3], FramesInASecond)
                << "withheld at frame " << flash.frame << " though it made no fourth";
        }
    }
}

TEST(FlashLimit, ImagesOfOneAndTwoFramesFromTheClockNeverFlashFourTimesInASecond)
{
    // The clock reading N:00:01 seeds the generator with N; the first seeds whose budget is 0 and
    // 1 give images of one and two frames. A long run picks between them at random.
    std::int64_t seed_for_budget[2] = {0, 0};
    for (std::int64_t seed = 1; !seed_for_budget[0] || !seed_for_budget[1]; ++seed) {
        int budget = Random(seed).Below(BudgetRange);
        if (budget < 2 && !seed_for_budget[budget])
            seed_for_budget[budget] = seed;
    }
    RainFixture f(320, 240);
    FlashLog log;
    f.rain.observer = &log;
    f.UseMap(FlatMap(8, 8, 120));
    std::mt19937 pick(7);
    constexpr int Images = 5000;
    std::vector<FlashRecord> all;
    for (int image = 0; image < Images; ++image) {
        std::string clock = std::to_string(seed_for_budget[pick() % 2]) + ":00:01";
        f.services.times = {clock, clock}; // one reading seeds, one picks the image
        f.form.calls.clear();
        log.flashes.clear();
        BeginImageCycle(f.rain);
        ASSERT_LT(f.rain.FrameBudget, 2);
        while (!RunFrame(f.rain)) {
        }
        ASSERT_EQ(log.flashes.size(), 1u);
        all.push_back(log.flashes.front());
        ExpectTheWindowShowed(f.form.calls, log.flashes);
        if (HasFailure())
            return;
    }
    ExpectWithinTheLimitAndNoFurther(all);
    long withheld = std::count_if(all.begin(), all.end(),
                                  [](const FlashRecord& flash) { return flash.kind == Flash::Withheld; });
    // At about 1.5 frames an image, three flashes in 50 frames leave most switches black.
    EXPECT_GT(withheld, Images / 2);
}

struct FramesRun {
    std::vector<Call> calls;
    std::vector<FlashRecord> flashes;
    std::vector<std::int32_t> rows;
};

// 20000 frames of a 16 x 16 rain whose images last from 1 to 200 frames, mostly 1 to 3,
// one after another without a new image or a new seed, so that every draw of the run follows
// from the one before.
FramesRun RunFrames(const FlashLimit& limit)
{
    RainFixture f(320, 240);
    FlashLog log;
    f.rain.observer = &log;
    f.UseMap(FlatMap(16, 16, 120));
    f.rain.flash_limit = limit;
    f.form.calls.clear();
    std::mt19937 pick(11);
    f.rain.FrameBudget = 0;
    for (int frame = 0; frame < 20000; ++frame)
        if (RunFrame(f.rain))
            f.rain.FrameBudget = pick() % 6 == 0 ? int(pick() % 200) : int(pick() % 3);
    return {f.form.calls, log.flashes, f.rain.DropRows};
}

std::vector<Call> AllButTheBackground(const std::vector<Call>& calls)
{
    std::vector<Call> kept;
    for (const auto& call : calls)
        if (call.what != "back" && call.what != "events")
            kept.push_back(call);
    return kept;
}

TEST(FlashLimit, AWithheldFlashStillDrawsItsColourAndChangesNothingElse)
{
    const FramesRun limited = RunFrames(FlashLimit(FramePauseMilliseconds));
    // A window of one frame can never hold four flashes: the rain as it was without the limit.
    const FramesRun unlimited = RunFrames(FlashLimit(1000));

    ExpectWithinTheLimitAndNoFurther(limited.flashes);
    ExpectTheWindowShowed(limited.calls, limited.flashes);
    ExpectTheWindowShowed(unlimited.calls, unlimited.flashes);
    ASSERT_EQ(limited.flashes.size(), unlimited.flashes.size());
    int withheld = 0;
    for (std::size_t i = 0; i < limited.flashes.size(); ++i) {
        EXPECT_EQ(unlimited.flashes[i].kind, Flash::Coloured);
        EXPECT_EQ(limited.flashes[i].frame, unlimited.flashes[i].frame);
        EXPECT_EQ(limited.flashes[i].colour, unlimited.flashes[i].colour) << "flash " << i;
        withheld += limited.flashes[i].kind == Flash::Withheld;
    }
    EXPECT_GT(withheld, 100);
    EXPECT_LT(withheld, int(limited.flashes.size()) - 100);
    // Every stamp, colour, size and glyph code is the same: the draws went on as before.
    const auto stamps = AllButTheBackground(limited.calls);
    EXPECT_GT(stamps.size(), 10000u);
    EXPECT_TRUE(stamps == AllButTheBackground(unlimited.calls));
    EXPECT_EQ(limited.rows, unlimited.rows);
}

} // namespace
} // namespace sorvane
