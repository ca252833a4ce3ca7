// Which display the Linux saver tries first: the compositor in a Wayland session (Xwayland would
// give it one output, enlarged), the X server elsewhere, and only X11 for a host's window.
#include "platform/linux/DisplayChoice.h"

#include <gtest/gtest.h>

namespace sorvane {
namespace {

TEST(DisplaysToTry, AWaylandSessionFirstAHostsWindowOnlyOnX11)
{
    using Kinds = std::vector<DisplayKind>;
    EXPECT_EQ(DisplaysToTry(Hosting::OwnWindow, ""), (Kinds{DisplayKind::X11, DisplayKind::Wayland}));
    EXPECT_EQ(DisplaysToTry(Hosting::OwnWindow, "wayland-1"),
              (Kinds{DisplayKind::Wayland, DisplayKind::X11}));
    EXPECT_EQ(DisplaysToTry(Hosting::HostWindow, "wayland-1"), (Kinds{DisplayKind::X11}));
    EXPECT_EQ(DisplaysToTry(Hosting::HostWindow, ""), (Kinds{DisplayKind::X11}));
}

} // namespace
} // namespace sorvane
