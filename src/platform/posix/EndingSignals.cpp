#include "platform/posix/EndingSignals.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace sorvane {

namespace {

volatile std::sig_atomic_t received = 0;
// The pipe a signal writes to; both ends -1 while none is caught.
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
    // Without a pipe the signals still end the program, at the next event or timeout.
    if (wake_pipe[0] < 0 && pipe2(wake_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
        wake_pipe[0] = wake_pipe[1] = -1;
    struct sigaction caught {};
    caught.sa_handler = OnSignal;
    sigemptyset(&caught.sa_mask);
    // No SA_RESTART: a wait for events ends at once, and its caller sees the flag.
    sigaction(SIGTERM, &caught, &saved_term_);
    sigaction(SIGINT, &caught, &saved_int_);
}

EndingSignals::~EndingSignals()
{
    sigaction(SIGTERM, &saved_term_, nullptr);
    sigaction(SIGINT, &saved_int_, nullptr);
    for (int& end : wake_pipe) {
        if (end >= 0)
            close(end);
        end = -1;
    }
}

bool EndingSignals::Received() { return received != 0; }

int EndingSignals::WakeFd() { return wake_pipe[0]; }

} // namespace sorvane
