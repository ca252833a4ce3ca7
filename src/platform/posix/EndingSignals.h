// SIGTERM and SIGINT as requests to end the program, for windows that turn them into the program's
// ending at their next event processing (a host or a session stops its saver with one), and the one
// wait of those windows: for a descriptor to become readable, cut short by either signal. Caught
// while an EndingSignals lives, and put back as they were when it goes. A signal writes to a pipe
// that the wait watches beside the descriptor, so that one coming just before the wait starts (or
// on another thread) still ends it at once.
// Dependencies: POSIX signals, pipes and poll.
#pragma once

#include <chrono>
#include <csignal>
#include <optional>

namespace sorvane {

class EndingSignals {
  public:
    EndingSignals();
    ~EndingSignals();
    EndingSignals(const EndingSignals&) = delete;
    EndingSignals& operator=(const EndingSignals&) = delete;

    // True once either signal has come.
    static bool Received();
    // Readable once either signal has come; -1 before the first EndingSignals, or where no pipe
    // could be made.
    static int WakeFd();

  private:
    struct sigaction saved_term_ {};
    struct sigaction saved_int_ {};
};

enum class Woken {
    Readable,     // the descriptor has something to read (or has failed: reading tells)
    EndingSignal, // SIGTERM or SIGINT came, before the wait or during it
    TimedOut,
};

// Waits until fd is readable, an ending signal comes or the time is up (none: no time limit). An
// ending signal wins over a readable descriptor. Other signals do not cut the wait short. fd -1
// waits for the signals and the time alone.
Woken WaitForInput(int fd, std::optional<std::chrono::milliseconds> timeout);

} // namespace sorvane
