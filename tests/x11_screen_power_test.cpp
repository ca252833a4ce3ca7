// Whether the X11 window draws: the monitors' power as DPMS reports it (no server here has the
// extension, so this is where the decision is checked) and a window mapped or hidden under others.
#include "platform/x11/ScreenPower.h"

#include <gtest/gtest.h>

namespace sorvane {
namespace {

TEST(ScreenPower, WaitsOnlyWhileDpmsSaysTheMonitorsArePoweredDown)
{
    struct Case {
        const char* what;
        DpmsReport report;
        Drawing drawing;
    };
    const Case cases[] = {
        {"no extension (Xvfb, the dummy driver)", {false, false, false, DpmsOn}, Drawing::Draw},
        {"no extension, whatever else would say", {false, true, true, DpmsOff}, Drawing::Draw},
        {"monitors that cannot be powered down", {true, false, true, DpmsOff}, Drawing::Draw},
        {"power saving turned off", {true, true, false, DpmsOff}, Drawing::Draw},
        {"on", {true, true, true, DpmsOn}, Drawing::Draw},
        {"standby", {true, true, true, DpmsStandby}, Drawing::Wait},
        {"suspended", {true, true, true, DpmsSuspend}, Drawing::Wait},
        {"off", {true, true, true, DpmsOff}, Drawing::Wait},
        {"a level the protocol does not name", {true, true, true, 7}, Drawing::Draw},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DrawingForDpms(c.report), c.drawing) << c.what;
    // What the saver starts with before it has asked.
    EXPECT_EQ(DrawingForDpms(DpmsReport{}), Drawing::Draw);
}

TEST(ScreenPower, DrawsWhileTheWindowIsMappedAndNotWhollyCovered)
{
    struct Case {
        Mapping mapping;
        Visibility visibility;
        Drawing drawing;
    };
    const Case cases[] = {
        {Mapping::Mapped, Visibility::Unobscured, Drawing::Draw},
        {Mapping::Mapped, Visibility::PartlyObscured, Drawing::Draw},
        {Mapping::Mapped, Visibility::FullyObscured, Drawing::Wait},
        {Mapping::Unmapped, Visibility::Unobscured, Drawing::Wait},
        {Mapping::Unmapped, Visibility::PartlyObscured, Drawing::Wait},
        {Mapping::Unmapped, Visibility::FullyObscured, Drawing::Wait},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DrawingForWindow(c.mapping, c.visibility), c.drawing)
            << static_cast<int>(c.mapping) << " " << static_cast<int>(c.visibility);
}

// The window's events and DPMS's answers over a run: DPMS asked at the start and then once a
// second, never where the server cannot power monitors down; each of them can stop the drawing.
TEST(ScreenPower, SightFollowsTheEventsAndAsksDpmsOnceASecond)
{
    using namespace std::chrono_literals;
    const Sight::Clock::time_point start{};
    const DpmsReport capable{true, true, true, DpmsOn};
    DpmsReport off = capable;
    off.power_level = DpmsOff;

    Sight without_dpms(DpmsReport{true, false, false, DpmsOn});
    EXPECT_FALSE(without_dpms.DpmsDue(start));
    EXPECT_FALSE(without_dpms.DpmsDue(start + 1h));
    EXPECT_EQ(without_dpms.Now(), Drawing::Draw);

    Sight sight(capable);
    EXPECT_TRUE(sight.DpmsDue(start)) << "asked at the start";
    sight.DpmsSays(off, start);
    EXPECT_EQ(sight.Now(), Drawing::Wait) << "the monitors are off";
    EXPECT_FALSE(sight.DpmsDue(start + 999ms));
    EXPECT_TRUE(sight.DpmsDue(start + 1000ms));
    sight.DpmsSays(capable, start + 1000ms);
    EXPECT_EQ(sight.Now(), Drawing::Draw) << "on again";

    sight.Map(Mapping::Unmapped);
    EXPECT_EQ(sight.Now(), Drawing::Wait) << "unmapped";
    sight.Map(Mapping::Mapped);
    EXPECT_EQ(sight.Now(), Drawing::Draw) << "mapped again";
    sight.See(Visibility::FullyObscured);
    EXPECT_EQ(sight.Now(), Drawing::Wait) << "covered";
    sight.See(Visibility::PartlyObscured);
    EXPECT_EQ(sight.Now(), Drawing::Draw) << "partly uncovered";
    sight.Map(Mapping::Unmapped);
    sight.See(Visibility::Unobscured);
    EXPECT_EQ(sight.Now(), Drawing::Draw) << "a window that hears of its visibility is viewable";
    sight.DpmsSays(off, start + 2000ms);
    EXPECT_EQ(sight.Now(), Drawing::Wait) << "seen, but the monitors are off";

    EXPECT_EQ(Sight(capable, Mapping::Unmapped).Now(), Drawing::Wait)
        << "a host's window unmapped at the start";
}

} // namespace
} // namespace sorvane
