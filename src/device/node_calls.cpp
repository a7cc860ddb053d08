// The system calls on the device node. Reads wait in poll() against a
// deadline on the monotonic clock, so a silent generator costs no CPU and an
// unplugged adapter (which keeps the descriptor readable forever) ends the
// read at once instead of spinning.
#include "device/node_calls.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

namespace nodecalls {

namespace {

using Clock = std::chrono::steady_clock;

bool hungUp(short revents) {
  return (revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
}

// How often a line that poll() cannot watch byte by byte is looked at.
constexpr int COUNT_WATCH_SLICE_MS = 5;

// VMIN and VTIME stay as the driver has them. With VMIN above 1 and VTIME 0,
// poll() reports the line readable only once VMIN bytes wait, and a blocking
// read waits for VMIN bytes: a reply shorter than VMIN (the attention answer,
// an acknowledgement) would never be seen although it has arrived.
bool pollWaitsForMinCount(int fd) {
  termios settings{};
  return ::tcgetattr(fd, &settings) == 0 && settings.c_cc[VTIME] == 0 && settings.c_cc[VMIN] > 1;
}

int bytesWaiting(int fd) {
  int waiting = 0;
  return ::ioctl(fd, FIONREAD, &waiting) == 0 ? waiting : 0;
}

// Keeps a descriptor non-blocking while it lives, then restores its flags.
class NonBlocking {
 public:
  NonBlocking(int fd, bool wanted) : fd_(fd), flags_(wanted ? ::fcntl(fd, F_GETFL) : -1) {
    if (flags_ >= 0 && (flags_ & O_NONBLOCK) == 0) {
      ::fcntl(fd_, F_SETFL, flags_ | O_NONBLOCK);
    } else {
      flags_ = -1;
    }
  }
  ~NonBlocking() {
    if (flags_ >= 0) ::fcntl(fd_, F_SETFL, flags_);
  }
  NonBlocking(const NonBlocking&) = delete;
  NonBlocking& operator=(const NonBlocking&) = delete;

 private:
  int fd_;
  int flags_;
};

}  // namespace

int millisecondsLeft(Clock::time_point deadline) {
  const auto left =
      std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  if (left <= 0) return 0;
  // Round up so that poll() never wakes a millisecond early and loops.
  return static_cast<int>(left) + 1;
}

bool cancelRequested(int cancelFd) {
  if (cancelFd < 0) return false;
  pollfd entry{cancelFd, POLLIN, 0};
  return ::poll(&entry, 1, 0) > 0 && (entry.revents & POLLIN) != 0;
}

int waitFor(int fd, short events, int timeoutMs, int cancelFd) {
  pollfd entries[2] = {{fd, events, 0}, {cancelFd, POLLIN, 0}};
  const nfds_t watched = cancelFd >= 0 ? 2 : 1;
  const int ready = ::poll(entries, watched, timeoutMs);
  if (ready < 0) return -1;
  if (watched == 2 && (entries[1].revents & POLLIN) != 0) return WAIT_CANCELLED;
  return entries[0].revents;
}

// O_NOCTTY: an adapter must never become the application's controlling
// terminal (a hang-up would then send it SIGHUP). O_CLOEXEC: a program the
// application starts does not inherit the line. Neither changes the wire.
//
// The node's name is often a link (the udev rule's tty.usbserial- name, the
// serial/by-id names, the simulated generator's link to its pseudo-terminal),
// so links are followed; what they lead to must be a character device before
// it is opened (a named pipe or a regular file is never opened at all), and
// the descriptor must be the same device and a terminal afterwards (nothing
// was swapped in between).
int openNode(const char* path) {
  struct stat named {};
  if (::stat(path, &named) != 0) return -1;
  if (!S_ISCHR(named.st_mode)) {
    errno = S_ISDIR(named.st_mode) ? EISDIR : ENODEV;
    return -1;
  }
  const int fd = ::open(path, O_RDWR | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat opened {};
  if (::fstat(fd, &opened) != 0 || !S_ISCHR(opened.st_mode) || opened.st_rdev != named.st_rdev ||
      ::isatty(fd) != 1) {
    ::close(fd);
    errno = ENOTTY;
    return -1;
  }
  return fd;
}

std::string openNodeFailureText(int error) {
  switch (error) {
    case EISDIR:
      return "not a serial device (a folder)";
    case ENODEV:
      return "not a serial device (no character device)";
    case ENOTTY:
      return "not a serial device (no terminal line)";
    default:
      return std::strerror(error);
  }
}

bool deniedByPermission(int error) {
  return error == EACCES || error == EPERM;
}

void closeNode(int fd) {
  ::close(fd);
}

Transfer readNode(int fd, void* buffer, std::size_t count, int silenceMs, long maxCalls,
                  int cancelFd) {
  Transfer result;
  auto* out = static_cast<unsigned char*>(buffer);
  auto deadline = Clock::now() + std::chrono::milliseconds(silenceMs);
  long calls = 0;
  // Such a line is looked at in short slices for bytes that wait, and read
  // without blocking, so that what has arrived is taken at once.
  const bool watchCount = pollWaitsForMinCount(fd);
  const NonBlocking nonBlocking(fd, watchCount);
  while (result.count < count && calls < maxCalls) {
    const int left = millisecondsLeft(deadline);
    const int ready =
        waitFor(fd, POLLIN, watchCount ? std::min(left, COUNT_WATCH_SLICE_MS) : left, cancelFd);
    if (ready == WAIT_CANCELLED) {
      result.failed = true;
      result.cancelled = true;
      break;
    }
    if (ready < 0) {
      if (errno == EINTR) continue;
      result.failed = true;
      break;
    }
    if (ready == 0) {
      if (!watchCount || bytesWaiting(fd) == 0) {
        if (!watchCount || left == 0) break;  // silence for the whole bound: a short read
        continue;
      }
    } else if ((ready & POLLIN) == 0) {
      // Hang-up or error without data: nothing will ever arrive.
      result.failed = true;
      result.lineGone = hungUp(static_cast<short>(ready));
      break;
    }
    ++calls;
    const ssize_t got = ::read(fd, out + result.count, count - result.count);
    if (got > 0) {
      result.count += static_cast<std::size_t>(got);
      deadline = Clock::now() + std::chrono::milliseconds(silenceMs);
      continue;
    }
    if (got == 0) {
      // Readable but end of file: the terminal has hung up.
      result.failed = true;
      result.lineGone = true;
      break;
    }
    if (errno == EINTR || errno == EAGAIN) continue;
    result.failed = true;
    result.lineGone = errno == EIO;
    break;
  }
  return result;
}

Transfer writeNode(int fd, const void* bytes, std::size_t count, int silenceMs, int cancelFd) {
  Transfer result;
  const auto* in = static_cast<const unsigned char*>(bytes);
  // The first write offers everything at once; a real adapter takes the whole
  // block. The loop and its deadline are for a line that stops taking bytes
  // (a pseudo-terminal whose peer does not read), where a blocking write would
  // wait for ever. The descriptor blocks again when the write is over.
  const int flags = ::fcntl(fd, F_GETFL);
  const bool wasBlocking = flags >= 0 && (flags & O_NONBLOCK) == 0;
  if (wasBlocking) ::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
  auto deadline = Clock::now() + std::chrono::milliseconds(silenceMs);
  do {
    const ssize_t put = ::write(fd, in + result.count, count - result.count);
    if (put >= 0) {
      result.count += static_cast<std::size_t>(put);
      if (put > 0) deadline = Clock::now() + std::chrono::milliseconds(silenceMs);
      continue;
    }
    if (errno == EINTR) continue;
    if (errno != EAGAIN) {
      result.failed = true;
      result.lineGone = errno == EIO;
      break;
    }
    const int ready = waitFor(fd, POLLOUT, millisecondsLeft(deadline), cancelFd);
    if (ready == WAIT_CANCELLED) {
      result.failed = true;
      result.cancelled = true;
      break;
    }
    if (ready == 0) {
      result.failed = true;  // the line took nothing for the whole bound
      break;
    }
    if (ready > 0 && (ready & POLLOUT) == 0 && hungUp(static_cast<short>(ready))) {
      result.failed = true;
      result.lineGone = true;
      break;
    }
  } while (result.count < count);
  if (wasBlocking) ::fcntl(fd, F_SETFL, flags);
  return result;
}

void discardInput(int fd) {
  ::tcflush(fd, TCIFLUSH);
}

}  // namespace nodecalls
