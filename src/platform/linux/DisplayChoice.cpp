// The order in which the Linux saver tries its displays, from what the environment says.
#include "platform/linux/DisplayChoice.h"

namespace sorvane {

std::vector<DisplayKind> DisplaysToTry(Hosting hosting, std::string_view wayland_display)
{
    if (hosting == Hosting::HostWindow)
        return {DisplayKind::X11};
    if (!wayland_display.empty())
        return {DisplayKind::Wayland, DisplayKind::X11};
    return {DisplayKind::X11, DisplayKind::Wayland};
}

} // namespace sorvane
