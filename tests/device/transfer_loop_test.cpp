// The transfer loop on its own, over a socket pair: the silence and overall
// bounds, cancel, interrupted waits, a peer that hangs up, and what the step
// reports. The node and the network connection both stand on it.
#include "device/transfer_loop.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "../time_bounds.h"
#include "device/node_calls.h"

namespace {

using transferloop::Bounds;
using transferloop::Clock;
using transferloop::Step;
using transferloop::Transfer;

long msSince(Clock::time_point start) {
  return static_cast<long>(
      std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
}

void sleepMs(int ms) {
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void onSignal(int) {}

// A connected pair: the loop works on `near`, the test plays the peer on `far`.
struct Pair {
  Pair() {
    int fds[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) == 0) {
      near = fds[0];
      far = fds[1];
    }
  }
  ~Pair() {
    closeFar();
    if (near >= 0) ::close(near);
  }
  void send(std::size_t count) {
    const std::vector<unsigned char> bytes(count, 0x5A);
    ASSERT_EQ(::write(far, bytes.data(), count), static_cast<ssize_t>(count));
  }
  void closeFar() {
    if (far >= 0) ::close(far);
    far = -1;
  }
  void raiseCancel() { cancel.request(); }
  int near = -1;
  int far = -1;
  LineCancel cancel;
};

// A step as the node's: one read() of what is missing.
transferloop::StepCall readStep(int fd, std::vector<unsigned char>& into) {
  return [fd, &into](std::size_t done, Clock::time_point) {
    const ssize_t got = ::read(fd, into.data() + done, into.size() - done);
    if (got > 0) return Step::moved(static_cast<std::size_t>(got));
    if (got == 0) return Step::gone();
    if (errno == EINTR || errno == EAGAIN) return Step::again();
    return Step::failed();
  };
}

// Interrupts the calling thread with SIGUSR1 every few milliseconds while
// it lives; the handler does not ask for restarted calls.
class Interrupter {
 public:
  Interrupter() : target_(::pthread_self()) {
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;
    ::sigaction(SIGUSR1, &action, &previous_);
    thread_ = std::thread([this] {
      while (!stop_) {
        ::pthread_kill(target_, SIGUSR1);
        ++sent_;
        sleepMs(5);
      }
    });
  }
  ~Interrupter() {
    stop_ = true;
    thread_.join();
    ::sigaction(SIGUSR1, &previous_, nullptr);
  }
  int sent() const { return sent_; }

 private:
  pthread_t target_;
  struct sigaction previous_ {};
  std::atomic<bool> stop_{false};
  std::atomic<int> sent_{0};
  std::thread thread_;
};

TEST(TransferLoop, ReadTable) {
  enum Got { ALL, SOME, NONE };  // of the bytes asked for
  struct Case {
    const char* name;
    std::function<void(Pair&)> peer;  // runs on a thread of its own
    int silenceMs;
    int overallMs;  // 0: none
    std::size_t count;
    Got got;
    bool failed, lineGone, cancelled;
    long minMs, maxMs;
  };
  const Case cases[] = {
      {"pieces within the silence",
       [](Pair& p) {
         for (int i = 0; i < 4; ++i) {
           sleepMs(40);
           p.send(5);
         }
       },
       100, 0, 5 * 4, ALL, false, false, false, 150, 1000},
      // Each byte renews the silence bound, but not the whole read's bound.
      {"overall bound ends a trickle",
       [](Pair& p) {
         for (int i = 0; i < 6; ++i) {
           sleepMs(40);
           p.send(1);
         }
       },
       100, 150, 6, SOME, false, false, false, 150, 400},
      {"silence: a short read, not a failure", [](Pair& p) { p.send(3); }, 120, 0, 10, SOME, false,
       false, false, 120, 600},
      {"hang-up ends it at once",
       [](Pair& p) {
         sleepMs(30);
         p.closeFar();
       },
       5000, 0, 10, NONE, true, true, false, 20, 1000},
      {"cancel ends it at once",
       [](Pair& p) {
         sleepMs(30);
         p.raiseCancel();
       },
       5000, 0, 10, NONE, true, false, true, 20, 1000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Pair pair;
    ASSERT_GE(pair.near, 0);
    std::vector<unsigned char> into(c.count);
    // The time is taken before the bound is set: the peer's thread may be
    // slow to start, and the read may not end before the bound it was given.
    const auto start = Clock::now();
    Bounds bounds;
    bounds.silenceMs = c.silenceMs;
    if (c.overallMs > 0) bounds.overall = start + std::chrono::milliseconds(c.overallMs);
    std::thread peer([&] { c.peer(pair); });
    const Transfer got =
        transferloop::read(pair.near, c.count, bounds, &pair.cancel, readStep(pair.near, into));
    const long elapsed = msSince(start);
    peer.join();
    if (c.got == ALL) {
      EXPECT_EQ(got.count, c.count);
    } else if (c.got == SOME) {
      EXPECT_GT(got.count, 0u);
      EXPECT_LT(got.count, c.count);
    } else {
      EXPECT_EQ(got.count, 0u);
    }
    EXPECT_EQ(got.failed, c.failed);
    EXPECT_EQ(got.lineGone, c.lineGone);
    EXPECT_EQ(got.cancelled, c.cancelled);
    EXPECT_GE(elapsed, c.minMs);
    EXPECT_LT(elapsed, timebound::ms(c.maxMs));
  }
}

// Interrupted waits neither end the read nor stretch its bound.
TEST(TransferLoop, InterruptedWaitsKeepTheBound) {
  Pair pair;
  ASSERT_GE(pair.near, 0);
  std::vector<unsigned char> into(8);
  Bounds bounds;
  bounds.silenceMs = 150;
  {
    std::thread peer([&] {
      sleepMs(100);
      pair.send(8);
    });
    const Interrupter interrupter;
    const Transfer got =
        transferloop::read(pair.near, 8, bounds, nullptr, readStep(pair.near, into));
    peer.join();
    EXPECT_GT(interrupter.sent(), 5);
    EXPECT_EQ(got.count, 8u);
    EXPECT_FALSE(got.failed);
  }
  {
    const Interrupter interrupter;
    const auto start = Clock::now();
    const Transfer got =
        transferloop::read(pair.near, 8, bounds, nullptr, readStep(pair.near, into));
    const long elapsed = msSince(start);
    EXPECT_EQ(got.count, 0u);
    EXPECT_FALSE(got.failed);
    EXPECT_GE(elapsed, 150);
    EXPECT_LT(elapsed, timebound::ms(600));
  }
}

// The time left of a bound is rounded up, its last fraction of a
// millisecond too: a wait woken just before its deadline (by a signal) must
// not be taken for one that waited the whole bound.
TEST(TransferLoop, TimeLeftIsRoundedUp) {
  EXPECT_GE(nodecalls::millisecondsLeft(Clock::now() + std::chrono::microseconds(500)), 1);
  EXPECT_GE(nodecalls::millisecondsLeft(Clock::now() + std::chrono::microseconds(2500)), 3);
  EXPECT_EQ(nodecalls::millisecondsLeft(Clock::now() - std::chrono::microseconds(1)), 0);
}

// Calls that take only protocol bytes (telnet commands) do not keep a read
// alive; a step that keeps asking again is held to the call bound.
TEST(TransferLoop, WhatTheStepReports) {
  Pair pair;
  ASSERT_GE(pair.near, 0);
  Bounds bounds;
  bounds.silenceMs = 120;
  std::atomic<bool> stop{false};
  std::thread peer([&] {
    while (!stop) {
      pair.send(1);
      sleepMs(10);
    }
  });
  unsigned char sink[64];
  const auto start = Clock::now();
  Transfer got =
      transferloop::read(pair.near, 4, bounds, nullptr, [&](std::size_t, Clock::time_point) {
        const ssize_t n = ::read(pair.near, sink, sizeof sink);
        return n > 0 ? Step::moved(0) : Step::again();
      });
  const long elapsed = msSince(start);
  EXPECT_EQ(got.count, 0u);
  EXPECT_FALSE(got.failed);
  EXPECT_GE(elapsed, 120);
  EXPECT_LT(elapsed, timebound::ms(600));

  bounds.maxCalls = 3;
  int calls = 0;
  got = transferloop::read(pair.near, 4, bounds, nullptr, [&](std::size_t, Clock::time_point) {
    ++calls;
    return Step::again();
  });
  EXPECT_EQ(calls, 3);
  EXPECT_EQ(got.count, 0u);
  stop = true;
  peer.join();

  // Bytes of the call that ended the line still count.
  pair.send(1);
  got = transferloop::read(pair.near, 4, bounds, nullptr, [&](std::size_t, Clock::time_point) {
    return Step{Step::Kind::Gone, 2};
  });
  EXPECT_EQ(got.count, 2u);
  EXPECT_TRUE(got.lineGone);
}

// A step as the node's write: everything offered, the rest when it would block.
transferloop::StepCall writeStep(int fd, const std::vector<unsigned char>& from) {
  return [fd, &from](std::size_t done, Clock::time_point) {
    const ssize_t put =
        ::send(fd, from.data() + done, from.size() - done, MSG_DONTWAIT | MSG_NOSIGNAL);
    if (put >= 0) return Step::moved(static_cast<std::size_t>(put));
    if (errno == EINTR) return Step::again();
    if (errno == EAGAIN) return Step::blocked();
    return Step::gone();
  };
}

TEST(TransferLoop, WriteTable) {
  // More than the pair's buffers hold: the peer must read for it to go out.
  const std::vector<unsigned char> block(4 << 20, 0x33);
  struct Case {
    const char* name;
    std::function<void(Pair&)> peer;
    bool interrupted;
    bool done, failed, lineGone, cancelled;
    long minMs, maxMs;
  };
  const auto drainAfter = [](int ms) {
    return [ms](Pair& p) {
      sleepMs(ms);
      std::vector<unsigned char> buffer(1 << 16);
      while (::read(p.far, buffer.data(), buffer.size()) > 0) {
      }
    };
  };
  const Case cases[] = {
      {"a peer that reads late", drainAfter(60), false, true, false, false, false, 50, 3000},
      {"interrupted while blocked", drainAfter(60), true, true, false, false, false, 50, 3000},
      {"a peer that never reads", [](Pair&) {}, false, false, true, false, false, 150, 1000},
      {"cancel while blocked",
       [](Pair& p) {
         sleepMs(30);
         p.raiseCancel();
       },
       false, false, true, false, true, 20, 1000},
      {"hang-up while blocked",
       [](Pair& p) {
         sleepMs(30);
         p.closeFar();
       },
       false, false, true, true, false, 20, 1000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Pair pair;
    ASSERT_GE(pair.near, 0);
    Bounds bounds;
    bounds.silenceMs = 150;
    std::thread peer([&] { c.peer(pair); });
    const auto start = Clock::now();
    Transfer got;
    {
      std::unique_ptr<Interrupter> interrupter;
      if (c.interrupted) interrupter = std::make_unique<Interrupter>();
      got = transferloop::write(pair.near, block.size(), bounds, &pair.cancel,
                                writeStep(pair.near, block));
    }
    const long elapsed = msSince(start);
    // The peer's reads end once this side is gone.
    ::shutdown(pair.near, SHUT_RDWR);
    peer.join();
    EXPECT_EQ(got.count == block.size(), c.done);
    EXPECT_EQ(got.failed, c.failed);
    EXPECT_EQ(got.lineGone, c.lineGone);
    EXPECT_EQ(got.cancelled, c.cancelled);
    EXPECT_GE(elapsed, c.minMs);
    EXPECT_LT(elapsed, timebound::ms(c.maxMs));
  }
}

}  // namespace
