// The time of day as the program's clock text, "H:MM:SS" on the 24-hour clock, the hour without
// a leading zero. Every back end writes its clock this way, so the picker reads them all alike.
#pragma once

#include <cstdio>
#include <string>

namespace sorvane {

inline std::string ClockText(int hours, int minutes, int seconds)
{
    char text[40];
    std::snprintf(text, sizeof text, "%d:%02d:%02d", hours, minutes, seconds);
    return text;
}

inline std::string ClockText(long long seconds_of_day)
{
    return ClockText(static_cast<int>(seconds_of_day / 3600), static_cast<int>(seconds_of_day / 60 % 60),
                     static_cast<int>(seconds_of_day % 60));
}

} // namespace sorvane
