// The line's cancel: a request wakes a wait on the line at once from
// another thread, asking twice is one request, clear makes the waits wait
// again, and a signal watch is requested while its signal is pending.
#include "device/line_cancel.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "../time_bounds.h"
#include "device/node_calls.h"

namespace {

using Clock = std::chrono::steady_clock;

// One end of a connected pair on which nothing ever arrives.
struct QuietLine {
  QuietLine() {
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) ends[0] = ends[1] = -1;
  }
  ~QuietLine() {
    for (const int end : ends)
      if (end >= 0) ::close(end);
  }
  int ends[2];
};

TEST(LineCancel, ARequestFromAnotherThreadEndsAWaitAtOnce) {
  const QuietLine line;
  ASSERT_GE(line.ends[0], 0);
  LineCancel cancel;
  ASSERT_TRUE(cancel.usable());
  std::thread requester([&cancel] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    cancel.request();
  });
  const auto start = Clock::now();
  const int ready = nodecalls::waitFor(line.ends[0], POLLIN, 5000, &cancel);
  const auto took = Clock::now() - start;
  requester.join();
  EXPECT_EQ(ready, nodecalls::WAIT_CANCELLED);
  EXPECT_LT(took, std::chrono::milliseconds(timebound::ms(1000)));

  // Until cleared, every later wait ends at once too.
  EXPECT_EQ(nodecalls::waitFor(line.ends[0], POLLIN, 5000, &cancel), nodecalls::WAIT_CANCELLED);
  cancel.clear();
  EXPECT_EQ(nodecalls::waitFor(line.ends[0], POLLIN, 20, &cancel), 0);
}

TEST(LineCancel, RequestedTwiceIsClearedOnce) {
  LineCancel cancel;
  EXPECT_FALSE(cancel.requested());
  cancel.request();
  cancel.request();
  EXPECT_TRUE(cancel.requested());
  cancel.clear();
  EXPECT_FALSE(cancel.requested());
  cancel.clear();  // nothing to clear
  EXPECT_FALSE(cancel.requested());
  cancel.request();
  EXPECT_TRUE(cancel.requested());

  // A moved cancel keeps its request; the one it left is no cancel at all.
  LineCancel moved = std::move(cancel);
  EXPECT_TRUE(moved.requested());
  EXPECT_FALSE(cancel.usable());  // NOLINT(bugprone-use-after-move): what is left
  EXPECT_FALSE(cancel.requested());
}

// In a child of its own, so that the blocked signal and the process-wide
// one sent reach no other thread of the test program.
TEST(LineCancel, ASignalWatchIsRequestedWhileItsSignalIsPending) {
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGUSR2);
    ::sigprocmask(SIG_BLOCK, &set, nullptr);
    LineCancel watch = LineCancel::whileSignalPending({SIGUSR2});
    int fault = 0;
    if (!watch.usable()) fault |= 1;
    if (watch.requested()) fault |= 2;
    ::kill(::getpid(), SIGUSR2);
    if (!watch.requested()) fault |= 4;
    watch.clear();  // takes the signal
    if (watch.requested()) fault |= 8;
    sigset_t pending;
    sigpending(&pending);
    if (sigismember(&pending, SIGUSR2) == 1) fault |= 16;
    ::_exit(fault);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "bits: 1 unusable, 2 requested at first, 4 not requested "
                                       "when pending, 8 requested after clear, 16 still pending";
}

}  // namespace
