// Tests of SIGTERM and SIGINT as endings: the flag, and the descriptor that a wait with no time
// limit watches, which a signal that comes before the wait begins must still wake. A program of
// its own, since a signal once received stays received.
#include "platform/posix/EndingSignals.h"

#include <gtest/gtest.h>

#include <csignal>
#include <poll.h>

namespace sorvane {
namespace {

bool Readable(int fd)
{
    pollfd watched{fd, POLLIN, 0};
    return poll(&watched, 1, 0) == 1 && (watched.revents & POLLIN);
}

TEST(EndingSignals, ASignalBeforeAWaitMakesItsDescriptorReadableAndTheHandlersGoBackAfterwards)
{
    struct sigaction before {};
    sigaction(SIGTERM, nullptr, &before);
    {
        EndingSignals signals;
        ASSERT_GE(EndingSignals::WakeFd(), 0);
        EXPECT_FALSE(Readable(EndingSignals::WakeFd()));
        EXPECT_FALSE(EndingSignals::Received());
        raise(SIGTERM);
        EXPECT_TRUE(EndingSignals::Received());
        // A wait that starts now, the signal already handled, ends at once.
        EXPECT_TRUE(Readable(EndingSignals::WakeFd()));
        // A second signal with the first unread neither blocks nor fails.
        raise(SIGINT);
        EXPECT_TRUE(Readable(EndingSignals::WakeFd()));
    }
    EXPECT_EQ(EndingSignals::WakeFd(), -1);
    struct sigaction after {};
    sigaction(SIGTERM, nullptr, &after);
    EXPECT_EQ(after.sa_handler, before.sa_handler);
}

} // namespace
} // namespace sorvane
