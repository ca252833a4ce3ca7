// The ending signals, the pipe they write to, and the wait that watches it.
#include "platform/posix/EndingSignals.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace sorvane {

namespace {

volatile std::sig_atomic_t received = 0;
// The pipe a signal writes to, made with the first EndingSignals and kept for the process: once a
// signal has come it stays readable, for every wait that follows. Both ends -1 until then.
int wake_pipe[2] = {-1, -1};

void OnSignal(int)
{
    received = 1;
    const int saved_errno = errno;
    if (wake_pipe[1] >= 0) {
        const char byte = 1;
        // Full (a signal came before and nobody read it): readable already, which is all it is for.
        [[maybe_unused]] const ssize_t written = write(wake_pipe[1], &byte, 1);
    }
    errno = saved_errno;
}

} // namespace

EndingSignals::EndingSignals()
{
    // Without a pipe the signals still end a wait that they interrupt, and the next one.
    if (wake_pipe[0] < 0 && pipe2(wake_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
        wake_pipe[0] = wake_pipe[1] = -1;
    struct sigaction caught {};
    caught.sa_handler = OnSignal;
    sigemptyset(&caught.sa_mask);
    // No SA_RESTART: a wait ends at once, and sees the flag.
    sigaction(SIGTERM, &caught, &saved_term_);
    sigaction(SIGINT, &caught, &saved_int_);
}

EndingSignals::~EndingSignals()
{
    sigaction(SIGTERM, &saved_term_, nullptr);
    sigaction(SIGINT, &saved_int_, nullptr);
}

bool EndingSignals::Received() { return received != 0; }

int EndingSignals::WakeFd() { return wake_pipe[0]; }

Woken WaitForInput(int fd, std::optional<std::chrono::milliseconds> timeout)
{
    using Clock = std::chrono::steady_clock;
    const std::optional<Clock::time_point> deadline =
        timeout ? std::optional(Clock::now() + *timeout) : std::nullopt;
    for (;;) {
        // Where no pipe could be made, the flag stands in for it (and a signal that comes before
        // poll begins waits for the time limit). poll passes over descriptors of -1.
        if (EndingSignals::WakeFd() < 0 && EndingSignals::Received())
            return Woken::EndingSignal;
        int milliseconds = -1;
        if (deadline) {
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(*deadline - Clock::now());
            milliseconds = static_cast<int>(std::max<std::chrono::milliseconds::rep>(left.count(), 0));
        }
        pollfd watched[2] = {{fd, POLLIN, 0}, {EndingSignals::WakeFd(), POLLIN, 0}};
        const int ready = poll(watched, 2, milliseconds);
        if (ready > 0)
            return watched[1].revents != 0 ? Woken::EndingSignal : Woken::Readable;
        if (ready == 0)
            return Woken::TimedOut;
        // Interrupted: by an ending signal (seen above), or by another, after which the wait goes on.
        if (errno != EINTR)
            return Woken::Readable;
    }
}

} // namespace sorvane
