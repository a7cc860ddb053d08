// The simulated generator's line: its I/O thread reads the pseudo-terminal,
// frames the commands, has the generator's state answer them and writes the
// replies, with the delays, cuts and hang-ups that faults ask for.
#include "sim/generator.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "sim/command_parser.h"
#include "sim/fault_queue.h"
#include "sim/generator_state.h"
#include "sim/pty_port.h"

namespace vornsim {

using Clock = std::chrono::steady_clock;

std::vector<KeypadKey> Config::defaultKeys() {
  std::vector<KeypadKey> keys(16);
  for (size_t k = 0; k < keys.size(); ++k) {
    keys[k].signal = static_cast<uint16_t>(500 + 10 * k);
    keys[k].reference = static_cast<uint16_t>(520 + 10 * k);
    keys[k].ndi = static_cast<uint8_t>(k);
    keys[k].status = 0x01;
  }
  return keys;
}

namespace {
constexpr int kPollSliceMs = 20;
constexpr int kWriteDeadlineMs = 1000;
constexpr int kRequestDeadlineMs = 2000;
// A paced line moves this many bytes at a time (about 2.8 ms of line time),
// so that the sender's write backs up as it does behind a real adapter.
constexpr size_t kPacedChunk = 64;
constexpr auto kByteTime = std::chrono::nanoseconds(1000000000LL * 10 / 230400);
}  // namespace

struct Generator::Impl {
  mutable std::mutex mu;
  mutable std::condition_variable cv;
  Config config;
  PtyPort port;
  std::string linkPath;
  std::string lastError;
  std::thread thread;
  bool started = false;
  std::atomic<bool> stopping{false};
  bool unplugRequest = false;
  int wake[2] = {-1, -1};

  std::vector<uint8_t> received;
  Clock::time_point lastReceived{};
  // Paced line: when each direction has carried every byte given to it so far,
  // and whether more received bytes were already waiting by then (so the
  // line went on with them at once, whenever this thread got to them).
  Clock::time_point inLineFree{};
  Clock::time_point outLineFree{};
  bool inBacklog = false;
  // A WriteFailure: the computer's writes take no byte until then.
  bool stalled = false;
  Clock::time_point stalledUntil{};
  FaultQueue faults;
  CommandParser parser;
  GeneratorState state;

  explicit Impl(Config c) : config(std::move(c)), parser(config.frameTimeoutMs), state(config) {}

  void wakeThread() {
    if (wake[1] >= 0) {
      uint8_t b = 1;
      ssize_t n = ::write(wake[1], &b, 1);
      (void)n;  // a full pipe already wakes the thread
    }
  }

  // Sleeps unless stop or unplug is asked for; false when interrupted.
  bool pause(int ms) {
    if (ms <= 0) return true;
    std::unique_lock<std::mutex> lock(mu);
    return !cv.wait_for(lock, std::chrono::milliseconds(ms),
                        [&] { return stopping.load() || unplugRequest; });
  }

  // Sleeps until when unless stop or unplug is asked for; false when interrupted.
  bool pauseUntil(Clock::time_point when) {
    std::unique_lock<std::mutex> lock(mu);
    return !cv.wait_until(lock, when, [&] { return stopping.load() || unplugRequest; });
  }

  // The paced line's time for count bytes that are ready now: when the last
  // of them has crossed, given what the direction still carries.
  static Clock::time_point lineTime(Clock::time_point& lineFree, size_t count,
                                    bool backlog = false) {
    Clock::time_point start = backlog ? lineFree : std::max(Clock::now(), lineFree);
    lineFree = start + kByteTime * static_cast<long>(count);
    return lineFree;
  }

  bool writeAll(const uint8_t* data, size_t count) {
    int fd;
    bool paced;
    {
      std::lock_guard<std::mutex> lock(mu);
      fd = port.master();
      paced = config.pacedLine;
    }
    if (paced) {
      // Each piece shows up on the other side once the line has carried it.
      while (count > 0) {
        size_t piece = std::min(count, kPacedChunk);
        if (!pauseUntil(lineTime(outLineFree, piece))) return false;
        if (!writeRaw(fd, data, piece)) return false;
        data += piece;
        count -= piece;
      }
      return true;
    }
    return writeRaw(fd, data, count);
  }

  bool writeRaw(int fd, const uint8_t* data, size_t count) {
    auto deadline = Clock::now() + std::chrono::milliseconds(kWriteDeadlineMs);
    while (count > 0 && fd >= 0) {
      ssize_t n = ::write(fd, data, count);
      if (n > 0) {
        data += n;
        count -= static_cast<size_t>(n);
        continue;
      }
      if (n < 0 && errno != EAGAIN && errno != EINTR) return false;
      if (stopping.load() || Clock::now() >= deadline) return false;
      pollfd p{fd, POLLOUT, 0};
      ::poll(&p, 1, kPollSliceMs);
    }
    return count == 0;
  }

  void waitDelivered(size_t sent) {
    if (sent == 0) return;
    // The pty moves written bytes to the other side's queue a moment later:
    // first see them arrive there, then see them read.
    auto start = Clock::now();
    auto arrivalDeadline = start + std::chrono::milliseconds(50);
    auto deadline = start + std::chrono::milliseconds(kWriteDeadlineMs);
    bool arrived = false;
    for (;;) {
      {
        std::lock_guard<std::mutex> lock(mu);
        if (stopping.load() || unplugRequest) return;
        int unread = port.unreadByPeer();
        if (unread > 0) arrived = true;
        if (unread == 0 && (arrived || Clock::now() >= arrivalDeadline)) return;
      }
      if (Clock::now() >= deadline) return;
      if (!pause(2)) return;
    }
  }

  void doUnplug() {
    // Called with mu held.
    stalled = false;
    port.close();
    parser.reset();
    state.attention = false;
  }

  void send(std::vector<Outgoing>& out) {
    for (Outgoing& o : out) {
      if (!pause(o.delayBeforeMs)) return;
      if (o.stallAfterMs > 0) {
        // In place before the answer goes out: whatever the computer writes
        // once it has read the answer meets a line that takes nothing.
        std::lock_guard<std::mutex> lock(mu);
        port.holdPeerWrites(true);
        stalled = true;
        stalledUntil = Clock::now() + std::chrono::milliseconds(o.stallAfterMs);
      }
      size_t half = o.delayMiddleMs > 0 ? o.bytes.size() / 2 : o.bytes.size();
      if (!writeAll(o.bytes.data(), half)) return;
      if (half < o.bytes.size()) {
        if (!pause(o.delayMiddleMs)) return;
        if (!writeAll(o.bytes.data() + half, o.bytes.size() - half)) return;
      }
      if (o.unplugAfter) {
        // A hang-up discards what the other side has not read yet: let the
        // kept part of the reply be delivered first, as a real line would.
        waitDelivered(o.bytes.size());
        std::lock_guard<std::mutex> lock(mu);
        doUnplug();
        cv.notify_all();
        return;  // the rest had nowhere to go
      }
    }
  }

  void loop() {
    std::vector<uint8_t> buffer(1 << 16);
    std::vector<CommandEvent> events;
    std::vector<Outgoing> out;
    for (;;) {
      int fd;
      {
        std::lock_guard<std::mutex> lock(mu);
        if (stopping.load()) return;
        if (unplugRequest) {
          doUnplug();
          unplugRequest = false;
          cv.notify_all();
        }
        if (stalled && Clock::now() >= stalledUntil) {
          port.holdPeerWrites(false);
          stalled = false;
        }
        fd = port.master();
      }
      pollfd fds[2] = {{wake[0], POLLIN, 0}, {fd, POLLIN, 0}};
      int ready = ::poll(fds, fd >= 0 ? 2 : 1, kPollSliceMs);
      if (ready > 0 && (fds[0].revents & POLLIN)) {
        uint8_t drain[64];
        while (::read(wake[0], drain, sizeof drain) > 0) {
        }
      }
      events.clear();
      out.clear();
      if (fd >= 0 && ready > 0 && (fds[1].revents & POLLIN)) {
        bool paced;
        {
          std::lock_guard<std::mutex> lock(mu);
          paced = config.pacedLine;
        }
        ssize_t n = ::read(fd, buffer.data(), paced ? kPacedChunk : buffer.size());
        // A paced line hands the bytes over once it has carried them.
        if (n > 0 && paced) {
          Clock::time_point carried = lineTime(inLineFree, static_cast<size_t>(n), inBacklog);
          int waiting = 0;
          inBacklog = ::ioctl(fd, FIONREAD, &waiting) == 0 && waiting > 0;
          if (!pauseUntil(carried)) continue;
        } else {
          inBacklog = false;
        }
        if (n > 0) {
          auto now = Clock::now();
          std::lock_guard<std::mutex> lock(mu);
          if (config.recordReceived) {
            received.insert(received.end(), buffer.begin(), buffer.begin() + n);
          }
          lastReceived = now;
          parser.feed(buffer.data(), static_cast<size_t>(n), now, events);
          for (const CommandEvent& e : events) state.handle(e, config, now, faults, out);
          cv.notify_all();
        }
      } else if (fd >= 0 && ready > 0 && (fds[1].revents & (POLLHUP | POLLERR))) {
        // Not expected while the port holds its own slave open; do not spin.
        pause(kPollSliceMs);
      }
      {
        std::lock_guard<std::mutex> lock(mu);
        auto now = Clock::now();
        size_t before = events.size();
        parser.tick(now, events);
        for (size_t i = before; i < events.size(); ++i)
          state.handle(events[i], config, now, faults, out);
      }
      send(out);
    }
  }
};

Generator::Generator(Config config) : impl_(std::make_unique<Impl>(std::move(config))) {}

Generator::~Generator() {
  stop();
}

bool Generator::start(const std::string& folder) {
  Impl& m = *impl_;
  std::lock_guard<std::mutex> lock(m.mu);
  if (m.started) {
    m.lastError = "already started";
    return false;
  }
  m.linkPath = folder + "/tty.usbserial-" + m.config.serial;
  if (!m.port.open(m.linkPath)) {
    m.lastError = m.port.error();
    return false;
  }
  if (::pipe2(m.wake, O_NONBLOCK | O_CLOEXEC) != 0) {
    m.lastError = "pipe2 failed";
    m.port.close();
    return false;
  }
  m.stopping = false;
  m.lastReceived = Clock::now();
  m.parser.reset();
  m.started = true;
  m.thread = std::thread([&m] { m.loop(); });
  return true;
}

void Generator::stop() {
  Impl& m = *impl_;
  {
    std::lock_guard<std::mutex> lock(m.mu);
    if (!m.started) return;
    m.stopping = true;
    m.cv.notify_all();
  }
  m.wakeThread();
  if (m.thread.joinable()) m.thread.join();
  std::lock_guard<std::mutex> lock(m.mu);
  m.port.close();
  for (int& fd : m.wake) {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
  m.started = false;
}

std::string Generator::linkPath() const {
  std::lock_guard<std::mutex> lock(impl_->mu);
  return impl_->linkPath;
}

std::string Generator::lastError() const {
  std::lock_guard<std::mutex> lock(impl_->mu);
  return impl_->lastError;
}

std::vector<uint8_t> Generator::received() const {
  std::lock_guard<std::mutex> lock(impl_->mu);
  return impl_->received;
}

void Generator::clearReceived() {
  std::lock_guard<std::mutex> lock(impl_->mu);
  impl_->received.clear();
}

bool Generator::waitReceived(size_t count, int timeoutMs) const {
  std::unique_lock<std::mutex> lock(impl_->mu);
  return impl_->cv.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                            [&] { return impl_->received.size() >= count; });
}

bool Generator::waitIdle(int quietMs, int timeoutMs) const {
  Impl& m = *impl_;
  auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  auto quiet = std::chrono::milliseconds(quietMs);
  std::unique_lock<std::mutex> lock(m.mu);
  for (;;) {
    auto now = Clock::now();
    if (now - m.lastReceived >= quiet) return true;
    if (now >= deadline) return false;
    m.cv.wait_until(lock, std::min(deadline, m.lastReceived + quiet));
  }
}

void Generator::addFault(const Fault& fault) {
  std::lock_guard<std::mutex> lock(impl_->mu);
  impl_->faults.add(fault);
}

void Generator::clearFaults() {
  std::lock_guard<std::mutex> lock(impl_->mu);
  impl_->faults.clear();
}

void Generator::unplug() {
  Impl& m = *impl_;
  std::unique_lock<std::mutex> lock(m.mu);
  if (!m.started) {
    m.doUnplug();
    return;
  }
  // The I/O thread owns the open descriptor; it closes it between reads.
  m.unplugRequest = true;
  m.cv.notify_all();
  lock.unlock();
  m.wakeThread();
  lock.lock();
  m.cv.wait_for(lock, std::chrono::milliseconds(kRequestDeadlineMs),
                [&] { return !m.unplugRequest; });
}

bool Generator::replug() {
  if (plugged()) unplug();
  Impl& m = *impl_;
  {
    std::lock_guard<std::mutex> lock(m.mu);
    if (m.linkPath.empty() || !m.port.open(m.linkPath)) {
      m.lastError = m.linkPath.empty() ? "never started" : m.port.error();
      return false;
    }
    m.parser.reset();
    m.state.attention = false;
  }
  m.wakeThread();
  return true;
}

bool Generator::plugged() const {
  std::lock_guard<std::mutex> lock(impl_->mu);
  return impl_->port.isOpen();
}

std::vector<Generator::FlashFile> Generator::flashFiles() const {
  std::lock_guard<std::mutex> lock(impl_->mu);
  return impl_->state.flash;
}

bool Generator::autorunPresent() const {
  std::lock_guard<std::mutex> lock(impl_->mu);
  return impl_->state.autorun;
}

void Generator::setAutorunPresent(bool present) {
  std::lock_guard<std::mutex> lock(impl_->mu);
  impl_->state.autorun = present;
}

std::vector<uint8_t> Generator::lastProgramBlockPayload() const {
  std::lock_guard<std::mutex> lock(impl_->mu);
  return impl_->state.lastBlock;
}

std::vector<uint8_t> Generator::lastFirmwareBody() const {
  std::lock_guard<std::mutex> lock(impl_->mu);
  return impl_->state.lastFirmware;
}

bool Generator::programRunning() const {
  std::lock_guard<std::mutex> lock(impl_->mu);
  return impl_->state.run.running(Clock::now());
}

bool Generator::monitoredRun() const {
  std::lock_guard<std::mutex> lock(impl_->mu);
  return impl_->state.run.running(Clock::now()) && impl_->state.monitored;
}

uint8_t Generator::stateFlags() const {
  std::lock_guard<std::mutex> lock(impl_->mu);
  return impl_->state.run.status(Clock::now()).flags;
}

void Generator::scriptStatus(const std::vector<RunStatus>& replies) {
  std::lock_guard<std::mutex> lock(impl_->mu);
  impl_->state.script.append(replies);
}

void Generator::scriptRawStatus(const std::vector<std::vector<uint8_t>>& replies) {
  std::lock_guard<std::mutex> lock(impl_->mu);
  impl_->state.script.appendRaw(replies);
}

void Generator::setSyntaxErrorText(const std::string& text) {
  std::lock_guard<std::mutex> lock(impl_->mu);
  impl_->state.script.setSyntaxErrorText(text);
}

void Generator::clearStatusScript() {
  std::lock_guard<std::mutex> lock(impl_->mu);
  impl_->state.script.clear();
}

void Generator::setConfig(const Config& config) {
  std::lock_guard<std::mutex> lock(impl_->mu);
  impl_->config = config;
  impl_->parser.setFrameTimeout(config.frameTimeoutMs);
}

Config Generator::config() const {
  std::lock_guard<std::mutex> lock(impl_->mu);
  return impl_->config;
}

}  // namespace vornsim
