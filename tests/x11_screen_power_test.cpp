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

} // namespace
} // namespace sorvane
