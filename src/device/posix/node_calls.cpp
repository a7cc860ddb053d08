// The system calls on the device node. Reads and writes go through the
// transfer loop: they wait in poll() against a deadline on the monotonic
// clock, so a silent generator costs no CPU and an unplugged adapter (which
// keeps the descriptor readable forever) ends the read at once instead of
// spinning.
#include "device/node_calls.h"

#include <dirent.h>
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
#include <limits>

#include "device/posix/native_cancel.h"

namespace nodecalls {

namespace {

using Clock = std::chrono::steady_clock;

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
  const auto left = deadline - Clock::now();
  if (left <= Clock::duration::zero()) return 0;
  // Rounded up, also the last fraction of a millisecond (a wait woken by a
  // signal just before its deadline): poll() never wakes early, and a wait
  // never ends as silent before its bound.
  const auto ms = std::chrono::ceil<std::chrono::milliseconds>(left).count();
  return static_cast<int>(std::min<decltype(ms)>(ms, std::numeric_limits<int>::max()));
}

int waitFor(int fd, short events, int timeoutMs, const LineCancel* cancel) {
  const int cancelFd = posixline::cancelDescriptor(cancel);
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

std::string openProblem(const char* path) {
  const int fd = openNode(path);
  if (fd < 0) return openNodeFailureText(errno);
  closeNode(fd);
  return {};
}

bool deniedByPermission(int error) {
  return error == EACCES || error == EPERM;
}

void closeNode(int fd) {
  ::close(fd);
}

bool hasCallOutNodes() {
  return VORN_CALL_OUT_NODES != 0;
}

bool exists(const char* path) {
  struct stat named {};
  return ::stat(path, &named) == 0;
}

void setUpLine(int fd) {
  ::fcntl(fd, F_SETFL, 0);
  termios settings{};
  ::tcgetattr(fd, &settings);
  ::cfsetispeed(&settings, B230400);
  ::cfsetospeed(&settings, B230400);
  settings.c_iflag &= ~static_cast<tcflag_t>(BRKINT | PARMRK | INPCK | INLCR | ICRNL | IXON |
                                             IXOFF | IXANY | IMAXBEL);
  settings.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  settings.c_cflag &= ~static_cast<tcflag_t>(CSIZE | CSTOPB | PARENB | CRTSCTS);
  settings.c_cflag |= CS8 | CREAD | CLOCAL;
  settings.c_lflag &= ~static_cast<tcflag_t>(ICANON | ISIG | ECHO | ECHOE);
  ::tcsetattr(fd, TCSANOW, &settings);
}

int duplicate(int fd) {
  return ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
}

std::vector<std::string> folderEntries(const std::string& folder, bool& opened) {
  std::vector<std::string> names;
  DIR* dir = ::opendir(folder.c_str());
  opened = dir != nullptr;
  if (!dir) return names;
  while (const dirent* entry = ::readdir(dir)) names.emplace_back(entry->d_name);
  ::closedir(dir);
  return names;
}

Transfer readNode(int fd, void* buffer, std::size_t count, int silenceMs, long maxCalls,
                  const LineCancel* cancel) {
  auto* out = static_cast<unsigned char*>(buffer);
  transferloop::Bounds bounds;
  bounds.silenceMs = silenceMs;
  bounds.maxCalls = maxCalls;
  // Such a line is looked at in short slices for bytes that wait, and read
  // without blocking, so that what has arrived is taken at once.
  const bool watchCount = pollWaitsForMinCount(fd);
  if (watchCount) {
    bounds.sliceMs = COUNT_WATCH_SLICE_MS;
    bounds.bytesWaiting = [fd] { return bytesWaiting(fd) > 0; };
  }
  const NonBlocking nonBlocking(fd, watchCount);
  return transferloop::read(
      fd, count, bounds, cancel, [&](std::size_t done, transferloop::Clock::time_point) {
        using transferloop::Step;
        const ssize_t got = ::read(fd, out + done, count - done);
        if (got > 0) return Step::moved(static_cast<std::size_t>(got));
        if (got == 0) return Step::gone();  // readable but end of file: the terminal hung up
        if (errno == EINTR || errno == EAGAIN) return Step::again();
        return errno == EIO ? Step::gone() : Step::failed();
      });
}

Transfer writeNode(int fd, const void* bytes, std::size_t count, int silenceMs,
                   const LineCancel* cancel) {
  const auto* in = static_cast<const unsigned char*>(bytes);
  // The first write offers everything at once; a real adapter takes the whole
  // block. The loop and its deadline are for a line that stops taking bytes
  // (a pseudo-terminal whose peer does not read), where a blocking write would
  // wait for ever. The descriptor blocks again when the write is over.
  const NonBlocking nonBlocking(fd, true);
  transferloop::Bounds bounds;
  bounds.silenceMs = silenceMs;
  return transferloop::write(fd, count, bounds, cancel,
                             [&](std::size_t done, transferloop::Clock::time_point) {
                               using transferloop::Step;
                               const ssize_t put = ::write(fd, in + done, count - done);
                               if (put >= 0) return Step::moved(static_cast<std::size_t>(put));
                               if (errno == EINTR) return Step::again();
                               if (errno == EAGAIN) return Step::blocked();
                               return errno == EIO ? Step::gone() : Step::failed();
                             });
}

void discardInput(int fd) {
  ::tcflush(fd, TCIFLUSH);
}

}  // namespace nodecalls
