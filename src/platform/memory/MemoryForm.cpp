#include "platform/memory/MemoryForm.h"

#include "common/ClockText.h"

namespace sorvane {

MemoryForm::MemoryForm(int width_pixels, int height_pixels, const std::string& font_file) : CanvasForm(font_file)
{
    canvas_.Resize(width_pixels, height_pixels);
}

VirtualClockServices::VirtualClockServices(long start_milliseconds_of_day)
    : clock_milliseconds_(start_milliseconds_of_day)
{
}

std::string VirtualClockServices::TimeOfDayText() { return ClockText(clock_milliseconds_ / 1000 % 86400); }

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
