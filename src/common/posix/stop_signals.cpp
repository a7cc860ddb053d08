// Stop requests on a POSIX system: SIGINT, SIGTERM and SIGHUP. A watch takes
// them from a signalfd where the system has one; elsewhere (macOS has neither
// signalfd nor sigtimedwait) a thread takes them with sigwait and tells a
// pipe.
#include "common/stop_signals.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <thread>

#if VORN_HAVE_SIGNALFD && VORN_HAVE_SIGTIMEDWAIT
#include <sys/signalfd.h>
#define VORN_WATCH_WITH_SIGNALFD 1
#else
#define VORN_WATCH_WITH_SIGNALFD 0
#endif

namespace {

constexpr int SIGNALS[] = {SIGINT, SIGTERM, SIGHUP};
constexpr int SIGNAL_COUNT = sizeof SIGNALS / sizeof SIGNALS[0];

sigset_t stopSignals() {
  sigset_t set;
  sigemptyset(&set);
  for (const int number : SIGNALS) sigaddset(&set, number);
  return set;
}

// The living actions, the newest last; each with the handling it found.
struct Action {
  void (*run)() = nullptr;
  bool installed[SIGNAL_COUNT] = {};
  struct sigaction previous[SIGNAL_COUNT];
};
constexpr int MAX_ACTIONS = 4;
Action actions[MAX_ACTIONS];
// One past the newest living action.
volatile std::sig_atomic_t actionCount = 0;

extern "C" void onStopSignal(int number) {
  int index = 0;
  while (index < SIGNAL_COUNT && SIGNALS[index] != number) ++index;
  if (index == SIGNAL_COUNT) return;
  std::atomic_signal_fence(std::memory_order_acquire);
  // Every action, the newest first, then the handling the oldest one found,
  // taken once this handler returns.
  int oldest = -1;
  for (int a = actionCount - 1; a >= 0; --a) {
    if (!actions[a].installed[index]) continue;
    actions[a].run();
    oldest = a;
  }
  if (oldest >= 0) ::sigaction(number, &actions[oldest].previous[index], nullptr);
  ::raise(number);
}

}  // namespace

void holdStopSignals() {
  const sigset_t set = stopSignals();
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
  ::signal(SIGPIPE, SIG_IGN);
}

#if VORN_WATCH_WITH_SIGNALFD

struct StopSignalWatch::Helper {};

StopSignalWatch::StopSignalWatch() {
  const sigset_t set = stopSignals();
  // Readable while a request is pending; the request itself stays pending
  // until wait takes it.
  fd_ = ::signalfd(-1, &set, SFD_NONBLOCK | SFD_CLOEXEC);
}

StopSignalWatch::~StopSignalWatch() {
  if (fd_ >= 0) ::close(fd_);
}

bool StopSignalWatch::wait(long ms) {
  const sigset_t set = stopSignals();
  timespec timeout{ms / 1000, (ms % 1000) * 1000000L};
  for (;;) {
    const int got = sigtimedwait(&set, nullptr, &timeout);
    if (got > 0) return true;
    if (got < 0 && errno == EINTR) continue;
    return false;
  }
}

#else

// A thread takes each request with sigwait and puts a byte into a pipe,
// whose reading end is readable while a request waits to be taken.
struct StopSignalWatch::Helper {
  int write = -1;
  std::atomic<bool> ending{false};
  std::thread thread;
};

namespace {

bool closeOnExec(int fd, bool nonBlocking) {
  const int flags = ::fcntl(fd, F_GETFL);
  return ::fcntl(fd, F_SETFD, FD_CLOEXEC) == 0 && flags >= 0 &&
         (!nonBlocking || ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0);
}

}  // namespace

StopSignalWatch::StopSignalWatch() {
  int ends[2];
  if (::pipe(ends) != 0) return;
  if (!closeOnExec(ends[0], true) || !closeOnExec(ends[1], true)) {
    ::close(ends[0]);
    ::close(ends[1]);
    return;
  }
  fd_ = ends[0];
  helper_ = new Helper;
  helper_->write = ends[1];
  Helper* helper = helper_;
  helper_->thread = std::thread([helper] {
    const sigset_t set = stopSignals();
    for (;;) {
      int number = 0;
      if (sigwait(&set, &number) != 0) continue;
      if (helper->ending) return;
      const char byte = 1;
      const ssize_t ignored = ::write(helper->write, &byte, 1);
      (void)ignored;
    }
  });
}

StopSignalWatch::~StopSignalWatch() {
  if (helper_) {
    // The thread's own signal ends its wait; a request that comes at this
    // moment is lost with the watch.
    helper_->ending = true;
    pthread_kill(helper_->thread.native_handle(), SIGTERM);
    helper_->thread.join();
    ::close(helper_->write);
    delete helper_;
  }
  if (fd_ >= 0) ::close(fd_);
}

bool StopSignalWatch::wait(long ms) {
  if (fd_ < 0) return false;
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + std::chrono::milliseconds(ms);
  for (;;) {
    char byte = 0;
    if (::read(fd_, &byte, 1) == 1) return true;
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return false;
    pollfd ready{fd_, POLLIN, 0};
    if (::poll(&ready, 1, static_cast<int>(left)) < 0 && errno != EINTR) return false;
  }
}

#endif

StopSignalAction::StopSignalAction(void (*action)(), bool unhandledOnly) {
  if (actionCount >= MAX_ACTIONS || action == nullptr) return;
  slot_ = actionCount;
  Action& added = actions[slot_];
  added.run = action;
  struct sigaction handler {};
  handler.sa_handler = onStopSignal;
  sigemptyset(&handler.sa_mask);
  for (int i = 0; i < SIGNAL_COUNT; ++i) {
    added.installed[i] = false;
    ::sigaction(SIGNALS[i], nullptr, &added.previous[i]);
    // A request handled otherwise (held for a watch, or one with an action
    // already) keeps its handling.
    if (unhandledOnly && added.previous[i].sa_handler != SIG_DFL) continue;
    added.installed[i] = true;
  }
  std::atomic_signal_fence(std::memory_order_release);
  actionCount = actionCount + 1;
  for (int i = 0; i < SIGNAL_COUNT; ++i) {
    if (added.installed[i]) ::sigaction(SIGNALS[i], &handler, nullptr);
  }
}

StopSignalAction::~StopSignalAction() {
  if (slot_ < 0) return;
  Action& gone = actions[slot_];
  for (int i = 0; i < SIGNAL_COUNT; ++i) {
    if (!gone.installed[i]) continue;
    gone.installed[i] = false;
    int older = -1, newer = -1;
    for (int a = 0; a < actionCount; ++a) {
      if (!actions[a].installed[i]) continue;
      if (a < slot_) older = a;
      if (a > slot_ && newer < 0) newer = a;
    }
    // With an older action the handling it found stays; without, a newer
    // one takes over what this one found; with neither, it is put back.
    if (older >= 0) continue;
    if (newer >= 0) {
      actions[newer].previous[i] = gone.previous[i];
    } else {
      ::sigaction(SIGNALS[i], &gone.previous[i], nullptr);
    }
  }
  gone.run = nullptr;
  int count = actionCount;
  while (count > 0 && actions[count - 1].run == nullptr) --count;
  actionCount = count;
}

void writeStandardError(const char* bytes, std::size_t length) {
  const ssize_t ignored = ::write(STDERR_FILENO, bytes, length);
  (void)ignored;
}

bool standardInputIsTerminal() {
  return ::isatty(STDIN_FILENO) == 1;
}

bool standardErrorIsTerminal() {
  return ::isatty(STDERR_FILENO) == 1;
}

std::vector<int> endRequestSignals() {
  return {SIGTERM, SIGHUP, SIGINT};
}

void ignoreFileSizeLimitSignal() {
  ::signal(SIGXFSZ, SIG_IGN);
}
