// SIGTERM and SIGINT as requests to end the program, for windows that turn them into the program's
// ending at their next event processing (a host or a session stops its saver with one). Caught
// while an EndingSignals lives, and put back as they were when it goes. A blocking wait (poll,
// ppoll) is cut short by them (EINTR), so a window that waits looks at Received() afterwards; a
// wait with no time limit also watches WakeFd(), which a signal that comes just before the wait
// starts (or on another thread) makes readable.
// Dependencies: POSIX signals and pipes.
#pragma once

#include <csignal>

namespace sorvane {

class EndingSignals {
  public:
    EndingSignals();
    ~EndingSignals();
    EndingSignals(const EndingSignals&) = delete;
    EndingSignals& operator=(const EndingSignals&) = delete;

    // True once either signal has come.
    static bool Received();
    // Readable once either signal has come; -1 when no EndingSignals lives (poll skips it).
    static int WakeFd();

  private:
    struct sigaction saved_term_ {};
    struct sigaction saved_int_ {};
};

} // namespace sorvane
