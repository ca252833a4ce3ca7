// The frame log (see FrameLog.h).
#include "platform/posix/FrameLog.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace sorvane {

namespace {

// Seconds on the clock that the kernel's process start times count on (time since boot).
double BootClockSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// When this process started, on the same clock, to the kernel's tick (usually 10 ms).
double ProcessStartSeconds()
{
    std::ifstream stat("/proc/self/stat");
    std::string line;
    std::getline(stat, line);
    // Fields after the command name, which is in parentheses and may hold spaces; the start
    // time is field 22, the 20th after the name.
    std::istringstream fields(line.substr(line.rfind(')') + 1));
    std::string field;
    for (int index = 3; index <= 22 && fields >> field; ++index) {
    }
    return std::strtod(field.c_str(), nullptr) / double(sysconf(_SC_CLK_TCK));
}

constexpr double WriteEverySeconds = 0.25;

} // namespace

FrameLog::~FrameLog() { Write(); }

void FrameLog::Write() const
{
    const std::string written = path_ + ".new";
    {
        std::ofstream log(written);
        log << "presents " << shown_ << "\n"
            << "first_present_ms " << (shown_ ? (first_seconds_ - start_seconds_) * 1000 : -1) << "\n"
            << "last_present_ms " << (shown_ ? (last_seconds_ - start_seconds_) * 1000 : -1) << "\n";
    }
    std::rename(written.c_str(), path_.c_str());
}

void FrameLog::Shown()
{
    last_seconds_ = BootClockSeconds();
    if (shown_++ == 0) {
        first_seconds_ = last_seconds_;
        start_seconds_ = ProcessStartSeconds();
    }
    changed_ = false;
    if (last_seconds_ - written_seconds_ >= WriteEverySeconds) {
        Write();
        written_seconds_ = last_seconds_;
    }
}

void FrameLog::Show()
{
    // The window shows its first picture, the background, as it opens.
    screens_.Show();
    Shown();
}

std::vector<Screen> FrameLog::Screens()
{
    std::vector<Screen> screens = screens_.Screens();
    std::map<std::uint64_t, std::unique_ptr<Measured>> kept;
    for (Screen& screen : screens) {
        auto found = measured_.find(screen.id);
        std::unique_ptr<Measured> measured = found != measured_.end()
                                                 ? std::move(found->second)
                                                 : std::make_unique<Measured>(*this, *screen.form);
        measured->Follow(*screen.form);
        screen.form = measured.get();
        kept.emplace(screen.id, std::move(measured));
    }
    measured_ = std::move(kept);
    return screens;
}

void FrameLog::Measured::SetBackColor(Colour colour)
{
    form_->SetBackColor(colour);
    log_.changed_ = true;
}

bool FrameLog::Measured::TextOutA(int x, int y, std::string_view text)
{
    log_.changed_ = true;
    return form_->TextOutA(x, y, text);
}

void FrameLog::DoEvents()
{
    // The window shows what changed at the start of its event processing.
    const bool changed = changed_;
    screens_.DoEvents();
    if (changed)
        Shown();
}

} // namespace sorvane
