#include "platform/posix/EndingSignals.h"

namespace sorvane {

namespace {

volatile std::sig_atomic_t received = 0;

void OnSignal(int) { received = 1; }

} // namespace

EndingSignals::EndingSignals()
{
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
}

bool EndingSignals::Received() { return received != 0; }

} // namespace sorvane
