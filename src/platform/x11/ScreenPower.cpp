// Whether the saver's window can be seen: the monitors' power and a host's window mapped.
#include "platform/x11/ScreenPower.h"

namespace sorvane {

Drawing DrawingForDpms(const DpmsReport& report)
{
    if (!report.extension || !report.capable || !report.enabled)
        return Drawing::Draw;
    switch (report.power_level) {
    case DpmsStandby:
    case DpmsSuspend:
    case DpmsOff:
        return Drawing::Wait;
    default:
        return Drawing::Draw;
    }
}

Drawing DrawingForWindow(Mapping mapping, Visibility visibility)
{
    return mapping == Mapping::Mapped && visibility != Visibility::FullyObscured ? Drawing::Draw
                                                                                 : Drawing::Wait;
}

} // namespace sorvane
