// Tests of SIGTERM and SIGINT as endings and of the one wait: the flag, the handlers put back, and a
// wait that ends when its descriptor is readable, when its time is up, or when an ending signal
// comes, even one that came before the wait began. Other signals leave the wait going. A program
// of its own, since a signal once received stays received: the tests that raise one come last.
#include "platform/posix/EndingSignals.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <optional>
#include <poll.h>
#include <pthread.h>
#include <thread>
#include <unistd.h>

namespace sorvane {
namespace {

using std::chrono::milliseconds;

// A pipe whose read end the wait watches.
struct Pipe {
    Pipe() { EXPECT_EQ(pipe2(ends, O_CLOEXEC), 0); }
    ~Pipe()
    {
        close(ends[0]);
        close(ends[1]);
    }
    void Write() const { ASSERT_EQ(write(ends[1], "x", 1), 1); }
    int ends[2] = {-1, -1};
};

// A wait that should end by itself but does not kills the test with SIGALRM rather than hang it.
struct Deadman {
    Deadman() { alarm(20); }
    ~Deadman() { alarm(0); }
};

TEST(WaitForInput, EndsWhenTheDescriptorIsReadableOrTheTimeIsUp)
{
    struct Case {
        const char* what;
        bool written;
        bool catching; // an EndingSignals lives
        std::optional<milliseconds> timeout;
        Woken expected;
    };
    const Case cases[] = {
        {"readable, no time limit", true, true, std::nullopt, Woken::Readable},
        {"readable, a long time limit", true, true, milliseconds(10'000), Woken::Readable},
        {"nothing to read, no time", false, true, milliseconds(0), Woken::TimedOut},
        {"nothing to read, a little time", false, true, milliseconds(20), Woken::TimedOut},
        {"no signals caught: readable", true, false, std::nullopt, Woken::Readable},
        {"no signals caught: nothing to read", false, false, milliseconds(0), Woken::TimedOut},
    };
    const Deadman deadman;
    for (const Case& c : cases) {
        std::optional<EndingSignals> signals;
        if (c.catching)
            signals.emplace();
        const Pipe input;
        if (c.written)
            input.Write();
        EXPECT_EQ(WaitForInput(input.ends[0], c.timeout), c.expected) << c.what;
    }
    EXPECT_EQ(WaitForInput(-1, milliseconds(0)), Woken::TimedOut) << "no descriptor";
}

int interrupted_write_end = -1;

TEST(WaitForInput, AnotherSignalDoesNotCutItShort)
{
    // The signal's handler makes the descriptor readable after interrupting the wait: a wait that
    // took the interruption for its end would not see it.
    const EndingSignals signals;
    const Pipe input;
    interrupted_write_end = input.ends[1];
    struct sigaction handler {
    }, saved{};
    handler.sa_handler = [](int) { [[maybe_unused]] const ssize_t n = write(interrupted_write_end, "x", 1); };
    sigemptyset(&handler.sa_mask);
    sigaction(SIGUSR1, &handler, &saved);
    const pthread_t waiting = pthread_self();
    std::thread other([waiting] {
        usleep(50'000); // for the wait to have begun; were it not, the test passes for nothing
        pthread_kill(waiting, SIGUSR1);
    });
    const Deadman deadman;
    EXPECT_EQ(WaitForInput(input.ends[0], milliseconds(5'000)), Woken::Readable);
    other.join();
    sigaction(SIGUSR1, &saved, nullptr);
    EXPECT_FALSE(EndingSignals::Received());
}

bool Readable(int fd)
{
    pollfd watched{fd, POLLIN, 0};
    return poll(&watched, 1, 0) == 1 && (watched.revents & POLLIN);
}

TEST(EndingSignals, ASignalBeforeAWaitEndsItAtOnce)
{
    {
        const EndingSignals signals;
        ASSERT_GE(EndingSignals::WakeFd(), 0);
        EXPECT_FALSE(Readable(EndingSignals::WakeFd()));
        EXPECT_FALSE(EndingSignals::Received());
        raise(SIGTERM);
        EXPECT_TRUE(EndingSignals::Received());
        EXPECT_TRUE(Readable(EndingSignals::WakeFd()));
        // A wait with no time limit that starts now, the signal already handled, ends at once,
        // and wins over a descriptor that is readable too.
        const Pipe input;
        const Deadman deadman;
        EXPECT_EQ(WaitForInput(input.ends[0], std::nullopt), Woken::EndingSignal);
        input.Write();
        EXPECT_EQ(WaitForInput(input.ends[0], std::nullopt), Woken::EndingSignal);
        // A second signal with the first unread neither blocks nor fails.
        raise(SIGINT);
        EXPECT_EQ(WaitForInput(-1, std::nullopt), Woken::EndingSignal);
    }
    // The pipe stays, readable, for the waits of a later EndingSignals.
    const EndingSignals later;
    const Deadman deadman;
    EXPECT_EQ(WaitForInput(-1, std::nullopt), Woken::EndingSignal);
}

TEST(EndingSignals, TheHandlersGoBackAfterwards)
{
    struct sigaction before {};
    sigaction(SIGTERM, nullptr, &before);
    {
        const EndingSignals signals;
        struct sigaction during {};
        sigaction(SIGTERM, nullptr, &during);
        EXPECT_NE(during.sa_handler, before.sa_handler);
    }
    struct sigaction after {};
    sigaction(SIGTERM, nullptr, &after);
    EXPECT_EQ(after.sa_handler, before.sa_handler);
}

TEST(EndingSignals, ASignalOnAnotherThreadEndsAWaitWithNoTimeLimit)
{
    const EndingSignals signals;
    const Pipe input;
    std::thread other([] { kill(getpid(), SIGTERM); });
    const Deadman deadman;
    EXPECT_EQ(WaitForInput(input.ends[0], std::nullopt), Woken::EndingSignal);
    other.join();
}

} // namespace
} // namespace sorvane
