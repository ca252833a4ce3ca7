#include "platform/memory/MemoryForm.h"

#include "common/Ending.h"
#include "rain/Rain.h"

#include <cstdio>

namespace sorvane {

MemoryForm::MemoryForm(int width_pixels, int height_pixels, const std::string& font_file) : canvas_(font_file)
{
    canvas_.Resize(width_pixels, height_pixels);
}

float MemoryForm::Width() const { return static_cast<float>(canvas_.Width() * TwipsPerPixel); }

float MemoryForm::Height() const { return static_cast<float>(canvas_.Height() * TwipsPerPixel); }

void MemoryForm::DoEvents()
{
    canvas_.TakeDirty();
}

VirtualClockServices::VirtualClockServices(long start_milliseconds_of_day, long frame_limit)
    : clock_milliseconds_(start_milliseconds_of_day), frame_limit_(frame_limit)
{
}

std::string VirtualClockServices::TimeOfDayText()
{
    long long seconds_of_day = (clock_milliseconds_ / 1000) % 86400;
    char text[32];
    std::snprintf(text, sizeof text, "%d:%02d:%02d", int(seconds_of_day / 3600),
                  int(seconds_of_day / 60 % 60), int(seconds_of_day % 60));
    return text;
}

void VirtualClockServices::Pause(int milliseconds)
{
    clock_milliseconds_ += milliseconds;
    if (++frames_ == frame_limit_)
        throw ProgramEnd{ExitClean};
}

long ParseClockText(std::string_view text)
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

} // namespace sorvane
