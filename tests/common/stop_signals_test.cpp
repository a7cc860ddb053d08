// Stop requests: a watch takes each one (and its descriptor tells while one
// waits), and the actions run newest first before the earlier handling, also
// when they go in another order than they came. Each case runs in a child
// process, whose signal handling it may change at will. Built twice: with the
// watch this system's build chose, and with the one of systems without
// signalfd (a thread with sigwait and a pipe).
#include "common/stop_signals.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

namespace {

int traceFd = -1;

void trace(char what) {
  const ssize_t ignored = ::write(traceFd, &what, 1);
  (void)ignored;
}

struct ChildEnd {
  int status = 0;
  std::string trace;
};

// Runs body in a child; body's result is its exit status. What the child
// traced comes back with how it ended.
ChildEnd inChild(const std::function<int()>& body) {
  int ends[2];
  EXPECT_EQ(::pipe(ends), 0);
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(ends[0]);
    traceFd = ends[1];
    ::_exit(body());
  }
  ::close(ends[1]);
  ChildEnd end;
  char byte;
  while (::read(ends[0], &byte, 1) == 1) end.trace += byte;
  ::close(ends[0]);
  ::waitpid(child, &end.status, 0);
  return end;
}

bool readable(int fd, int ms) {
  pollfd ready{fd, POLLIN, 0};
  return ::poll(&ready, 1, ms) == 1;
}

TEST(StopSignals, WatchTakesEachRequestOnce) {
  for (const int number : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(number);
    const ChildEnd end = inChild([number] {
      holdStopSignals();
      StopSignalWatch watch;
      if (watch.cancelFd() < 0) return 10;
      if (watch.wait(0) || readable(watch.cancelFd(), 0)) return 11;
      ::kill(::getpid(), number);
      if (!readable(watch.cancelFd(), 2000)) return 12;
      if (!watch.wait(0)) return 13;
      // Taken: neither the wait nor the descriptor tell it again.
      if (watch.wait(0) || readable(watch.cancelFd(), 50)) return 14;
      return 0;
    });
    ASSERT_TRUE(WIFEXITED(end.status));
    EXPECT_EQ(WEXITSTATUS(end.status), 0);
  }
}

TEST(StopSignals, RequestEndsAWaitAtOnce) {
  const ChildEnd end = inChild([] {
    holdStopSignals();
    StopSignalWatch watch;
    const pid_t self = ::getpid();
    std::thread sender([self] {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      ::kill(self, SIGINT);
    });
    const auto start = std::chrono::steady_clock::now();
    const bool came = watch.wait(10000);
    sender.join();
    if (!came) return 20;
    // A wait that outlasted the request by far missed it.
    return std::chrono::steady_clock::now() - start < std::chrono::seconds(5) ? 0 : 21;
  });
  ASSERT_TRUE(WIFEXITED(end.status));
  EXPECT_EQ(WEXITSTATUS(end.status), 0);
}

TEST(StopSignals, ActionsRunNewestFirstThenTheRequestEndsTheProcess) {
  const ChildEnd end = inChild([] {
    StopSignalAction first([] { trace('a'); });
    StopSignalAction second([] { trace('b'); });
    ::raise(SIGTERM);
    return 30;
  });
  ASSERT_TRUE(WIFSIGNALED(end.status));
  EXPECT_EQ(WTERMSIG(end.status), SIGTERM);
  EXPECT_EQ(end.trace, "ba");
}

TEST(StopSignals, EarlierHandlingComesBackWhenActionsGoInAnyOrder) {
  const ChildEnd end = inChild([] {
    ::signal(SIGTERM, [](int) { trace('h'); });
    auto* older = new StopSignalAction([] { trace('o'); });
    auto* newer = new StopSignalAction([] { trace('n'); });
    delete older;
    // "nh": the newer action, then the handler the older one found.
    ::raise(SIGTERM);
    delete newer;
    // "h": the handler alone again.
    ::raise(SIGTERM);
    return 0;
  });
  ASSERT_TRUE(WIFEXITED(end.status));
  EXPECT_EQ(WEXITSTATUS(end.status), 0);
  EXPECT_EQ(end.trace, "nhh");
}

TEST(StopSignals, UnhandledOnlyLeavesRequestsThatHaveTheirOwnHandling) {
  const ChildEnd end = inChild([] {
    ::signal(SIGHUP, SIG_IGN);
    StopSignalAction action([] { trace('x'); }, true);
    ::raise(SIGHUP);
    ::raise(SIGTERM);
    return 40;
  });
  ASSERT_TRUE(WIFSIGNALED(end.status));
  EXPECT_EQ(WTERMSIG(end.status), SIGTERM);
  EXPECT_EQ(end.trace, "x");
}

}  // namespace
