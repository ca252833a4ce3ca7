// The time of day as the program's clock text, "H:MM:SS" on the 24-hour clock, the hour without
// a leading zero. Every back end writes its clock this way, so the picker reads them all alike.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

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

// "HH:MM:SS" (or "H:MM:SS") as milliseconds since midnight; -1 when it does not read as a time.
inline long ParseClockText(std::string_view text)
{
    int fields[3] = {0, 0, 0};
    int field = 0;
    int digits = 0;
    for (char ch : text) {
        if (ch == ':') {
            if (digits == 0 || ++field > 2)
                return -1;
            digits = 0;
        } else if (ch >= '0' && ch <= '9' && digits < 2) {
            fields[field] = fields[field] * 10 + (ch - '0');
            ++digits;
        } else {
            return -1;
        }
    }
    if (field != 2 || digits == 0 || fields[0] > 23 || fields[1] > 59 || fields[2] > 59)
        return -1;
    return ((fields[0] * 60L + fields[1]) * 60L + fields[2]) * 1000L;
}

// The clock of a headless run: it starts at a time of day and moves only when the rain pauses.
class VirtualClock {
  public:
    explicit VirtualClock(long start_milliseconds_of_day) : milliseconds_(start_milliseconds_of_day) {}
    std::string Text() const { return ClockText(milliseconds_ / 1000 % 86400); }
    void Advance(int milliseconds) { milliseconds_ += milliseconds; }

  private:
    long long milliseconds_;
};

} // namespace sorvane
