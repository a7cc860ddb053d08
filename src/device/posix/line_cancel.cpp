// The POSIX line cancel: an eventfd where the system has one, else a pipe
// (the build decides, VORN_HAVE_EVENTFD); a signal watch is a signalfd
// (VORN_HAVE_SIGNALFD). The waits of the back end poll the read side.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "device/posix/native_cancel.h"
#if VORN_HAVE_EVENTFD
#include <sys/eventfd.h>
#endif
#if VORN_HAVE_SIGNALFD
#include <sys/signalfd.h>
#endif

struct LineCancel::Native {
  int readFd = -1;
  int writeFd = -1;  // the pipe's other end; readFd itself for an eventfd
  bool signalWatch = false;
  sigset_t signals{};
  int firstSignal = 0;

  ~Native() {
    if (writeFd >= 0 && writeFd != readFd) ::close(writeFd);
    if (readFd >= 0) ::close(readFd);
  }
};

namespace {

bool readable(int fd) {
  if (fd < 0) return false;
  pollfd entry{fd, POLLIN, 0};
  int ready = 0;
  do {
    ready = ::poll(&entry, 1, 0);
  } while (ready < 0 && errno == EINTR);
  return ready > 0 && (entry.revents & POLLIN) != 0;
}

#if !VORN_HAVE_EVENTFD
bool setFlags(int fd) {
  const int status = ::fcntl(fd, F_GETFL);
  return status >= 0 && ::fcntl(fd, F_SETFL, status | O_NONBLOCK) == 0 &&
         ::fcntl(fd, F_SETFD, FD_CLOEXEC) == 0;
}
#endif

void makeOwn(LineCancel::Native& native) {
#if VORN_HAVE_EVENTFD
  native.readFd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  native.writeFd = native.readFd;
#else
  int ends[2];
  if (::pipe(ends) != 0) return;
  native.readFd = ends[0];
  native.writeFd = ends[1];
  if (!setFlags(ends[0]) || !setFlags(ends[1])) {
    ::close(ends[1]);
    ::close(ends[0]);
    native.readFd = native.writeFd = -1;
  }
#endif
}

}  // namespace

namespace posixline {

int cancelDescriptor(const LineCancel* cancel) {
  const LineCancel::Native* native = cancel ? cancel->native() : nullptr;
  return native ? native->readFd : -1;
}

}  // namespace posixline

LineCancel::LineCancel() : native_(std::make_unique<Native>()) {
  makeOwn(*native_);
}

LineCancel::LineCancel(std::unique_ptr<Native> native) : native_(std::move(native)) {}

LineCancel LineCancel::whileSignalPending(const std::vector<int>& signals) {
  auto native = std::make_unique<Native>();
  native->signalWatch = true;
  sigemptyset(&native->signals);
  for (const int signal : signals) {
    sigaddset(&native->signals, signal);
    if (native->firstSignal == 0) native->firstSignal = signal;
  }
#if VORN_HAVE_SIGNALFD
  // Reads from it would take the signals; it is only ever polled, so a
  // signal stays pending for whoever waits for it.
  native->readFd = ::signalfd(-1, &native->signals, SFD_NONBLOCK | SFD_CLOEXEC);
#else
  // Without signalfd a wait cannot watch a signal: requested() still sees
  // one pending, and the waits end at their bounds.
  makeOwn(*native);
#endif
  return LineCancel(std::move(native));
}

LineCancel::~LineCancel() = default;
LineCancel::LineCancel(LineCancel&& other) noexcept = default;
LineCancel& LineCancel::operator=(LineCancel&& other) noexcept = default;

bool LineCancel::usable() const {
  return native_ && native_->readFd >= 0;
}

void LineCancel::request() {
  if (!native_) return;
  if (native_->signalWatch) {
    if (native_->firstSignal != 0) ::kill(::getpid(), native_->firstSignal);
    return;
  }
  if (native_->writeFd < 0 || requested()) return;
    // One write, safe from a signal handler too; a full pipe or a counter
    // already set is requested as well.
#if VORN_HAVE_EVENTFD
  const std::uint64_t one = 1;
#else
  const unsigned char one = 1;
#endif
  const ssize_t written = ::write(native_->writeFd, &one, sizeof one);
  (void)written;
}

bool LineCancel::requested() const {
  if (!native_) return false;
  if (native_->signalWatch) {
#if !VORN_HAVE_SIGNALFD
    sigset_t pending;
    if (sigpending(&pending) != 0) return false;
    for (int signal = 1; signal < NSIG; ++signal) {
      if (sigismember(&native_->signals, signal) == 1 && sigismember(&pending, signal) == 1)
        return true;
    }
    return false;
#endif
  }
  return readable(native_->readFd);
}

void LineCancel::clear() {
  if (!native_) return;
  if (native_->signalWatch) {
    // Each pending one is taken by a wait that returns at once (sigwait is
    // everywhere; a wait with a time-out is not).
    sigset_t pending;
    if (sigpending(&pending) != 0) return;
    for (int signal = 1; signal < NSIG; ++signal) {
      if (sigismember(&native_->signals, signal) != 1 || sigismember(&pending, signal) != 1)
        continue;
      sigset_t one;
      sigemptyset(&one);
      sigaddset(&one, signal);
      int taken = 0;
      sigwait(&one, &taken);
    }
    return;
  }
  if (native_->readFd < 0) return;
  unsigned char drained[64];
  while (::read(native_->readFd, drained, sizeof drained) > 0) {
  }
}
