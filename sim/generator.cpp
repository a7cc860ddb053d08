// The simulated generator's line: its I/O thread reads the pseudo-terminal
// (or the network connection, through Telnet when asked), frames the
// commands, has the generator's state answer them and writes the replies,
// with the delays, cuts and hang-ups that faults ask for.
#include "sim/generator.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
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
#include "sim/net_port.h"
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
  // Served on the network instead of the pty: one client at a time, and
  // for rfc2217 its Telnet, which is reset for each new client.
  bool network = false;
  NetMode netMode = NetMode::Tcp;
  NetPort net;
  TelnetServer telnet;
  std::string linkPath;
  std::string lastError;
  std::thread thread;
  bool started = false;
  std::atomic<bool> stopping{false};
  bool unplugRequest = false;
  int wake[2] = {-1, -1};

  std::vector<uint8_t> received;
  std::vector<uint8_t> receivedRaw;  // on the network: the connection's bytes as they came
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

  // The line, whichever it is; called with mu held.
  int lineFd() const { return network ? net.connection() : port.master(); }
  bool lineOpen() const { return network ? net.isOpen() : port.isOpen(); }
  int unreadByPeer() const { return network ? net.unreadByPeer() : port.unreadByPeer(); }
  void holdPeerWrites(bool hold) {
    if (network) {
      net.holdPeerWrites(hold);
    } else {
      port.holdPeerWrites(hold);
    }
  }
  void closeLine() {
    if (network) {
      net.close();
    } else {
      port.close();
    }
  }
  bool telnetOn() const { return network && netMode == NetMode::Rfc2217; }

  // The client has gone (or a new one came): a half-received frame and the
  // attention are forgotten, a held line moves again; the program runs on.
  void forgetClient() {
    stalled = false;
    parser.reset();
    state.attention = false;
  }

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
    bool socket;
    bool escaped;
    {
      std::lock_guard<std::mutex> lock(mu);
      fd = lineFd();
      paced = config.pacedLine;
      socket = network;
      escaped = telnetOn();
    }
    // The line's bytes; on a Telnet connection with 0xFF doubled (the line's
    // pace counts the line's bytes, not the doubled ones).
    std::vector<uint8_t> doubled;
    const auto put = [&](const uint8_t* bytes, size_t n) {
      if (!escaped) return writeRaw(fd, socket, bytes, n);
      doubled.clear();
      TelnetServer::escape(bytes, n, doubled);
      return writeRaw(fd, socket, doubled.data(), doubled.size());
    };
    if (paced) {
      // Each piece shows up on the other side once the line has carried it.
      while (count > 0) {
        size_t piece = std::min(count, kPacedChunk);
        if (!pauseUntil(lineTime(outLineFree, piece))) return false;
        if (!put(data, piece)) return false;
        data += piece;
        count -= piece;
      }
      return true;
    }
    return put(data, count);
  }

  // socket: fd is a connection (a send to a client that has gone must not
  // raise SIGPIPE in a test's process).
  bool writeRaw(int fd, bool socket, const uint8_t* data, size_t count) {
    auto deadline = Clock::now() + std::chrono::milliseconds(kWriteDeadlineMs);
    while (count > 0 && fd >= 0) {
      ssize_t n =
          socket ? ::send(fd, data, count, MSG_NOSIGNAL | MSG_DONTWAIT) : ::write(fd, data, count);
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
        int unread = unreadByPeer();
        if (unread > 0) arrived = true;
        if (unread == 0 && (arrived || Clock::now() >= arrivalDeadline)) return;
      }
      if (Clock::now() >= deadline) return;
      if (!pause(2)) return;
    }
  }

  void doUnplug() {
    // Called with mu held.
    closeLine();
    forgetClient();
  }

  void send(std::vector<Outgoing>& out) {
    for (Outgoing& o : out) {
      if (!pause(o.delayBeforeMs)) return;
      if (o.stallAfterMs > 0) {
        // In place before the answer goes out: whatever the computer writes
        // once it has read the answer meets a line that takes nothing.
        std::lock_guard<std::mutex> lock(mu);
        holdPeerWrites(true);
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

  // A client came to the listener: a taken one starts afresh, and a Telnet
  // one gets the server's offers.
  void takeClients() {
    std::vector<uint8_t> offers;
    int fd;
    {
      std::lock_guard<std::mutex> lock(mu);
      if (!net.accept()) return;
      forgetClient();
      telnet.reset();
      if (telnetOn()) offers = telnet.opening();
      fd = net.connection();
    }
    writeRaw(fd, true, offers.data(), offers.size());
  }

  // Reads what the line has and has the generator answer it. A network
  // client that has gone is let go: its connection is closed.
  void readLine(int fd, bool socket, std::vector<uint8_t>& buffer,
                std::vector<CommandEvent>& events, std::vector<Outgoing>& out) {
    bool paced;
    {
      std::lock_guard<std::mutex> lock(mu);
      paced = config.pacedLine;
    }
    const size_t wanted = paced ? kPacedChunk : buffer.size();
    ssize_t n = socket ? ::recv(fd, buffer.data(), wanted, MSG_DONTWAIT)
                       : ::read(fd, buffer.data(), wanted);
    if (socket && (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR))) {
      std::lock_guard<std::mutex> lock(mu);
      net.dropConnection();
      forgetClient();
      return;
    }
    if (n <= 0) return;
    const uint8_t* data = buffer.data();
    size_t count = static_cast<size_t>(n);
    std::vector<uint8_t> decoded;
    std::vector<uint8_t> answers;
    if (socket) {
      std::lock_guard<std::mutex> lock(mu);
      if (config.recordReceived) receivedRaw.insert(receivedRaw.end(), data, data + count);
      if (telnetOn()) {
        telnet.receive(data, count, decoded, answers);
        data = decoded.data();
        count = decoded.size();
      }
    }
    // The negotiation's answers are the server's, not the line's: at once.
    if (!answers.empty()) writeRaw(fd, true, answers.data(), answers.size());
    if (count == 0) return;
    // A paced line hands the bytes over once it has carried them.
    if (paced) {
      Clock::time_point carried = lineTime(inLineFree, count, inBacklog);
      int waiting = 0;
      inBacklog = ::ioctl(fd, FIONREAD, &waiting) == 0 && waiting > 0;
      if (!pauseUntil(carried)) return;
    } else {
      inBacklog = false;
    }
    auto now = Clock::now();
    std::lock_guard<std::mutex> lock(mu);
    if (config.recordReceived) received.insert(received.end(), data, data + count);
    lastReceived = now;
    parser.feed(data, count, now, events);
    for (const CommandEvent& e : events) state.handle(e, config, now, faults, out);
    cv.notify_all();
  }

  void loop() {
    std::vector<uint8_t> buffer(1 << 16);
    std::vector<CommandEvent> events;
    std::vector<Outgoing> out;
    for (;;) {
      int fd;
      int listener = -1;
      bool socket;
      bool held = false;
      {
        std::lock_guard<std::mutex> lock(mu);
        if (stopping.load()) return;
        if (unplugRequest) {
          doUnplug();
          unplugRequest = false;
          cv.notify_all();
        }
        if (stalled && Clock::now() >= stalledUntil) {
          holdPeerWrites(false);
          stalled = false;
        }
        fd = lineFd();
        socket = network;
        if (network) {
          listener = net.listener();
          held = net.peerWritesHeld();
          net.tendRefused();
        }
      }
      pollfd fds[3] = {{wake[0], POLLIN, 0}};
      nfds_t count = 1;
      nfds_t lineAt = 0;
      nfds_t listenerAt = 0;
      if (fd >= 0) {
        // A held connection is not read: its bytes wait in it.
        fds[count] = {fd, static_cast<short>(held ? 0 : POLLIN), 0};
        lineAt = count++;
      }
      if (listener >= 0) {
        fds[count] = {listener, POLLIN, 0};
        listenerAt = count++;
      }
      int ready = ::poll(fds, count, kPollSliceMs);
      if (ready > 0 && (fds[0].revents & POLLIN)) {
        uint8_t drain[64];
        while (::read(wake[0], drain, sizeof drain) > 0) {
        }
      }
      events.clear();
      out.clear();
      if (lineAt > 0 && ready > 0 && (fds[lineAt].revents & POLLIN)) {
        readLine(fd, socket, buffer, events, out);
      } else if (lineAt > 0 && ready > 0 && (fds[lineAt].revents & (POLLHUP | POLLERR))) {
        if (socket) {
          std::lock_guard<std::mutex> lock(mu);
          net.dropConnection();
          forgetClient();
        } else {
          // Not expected while the port holds its own slave open; do not spin.
          pause(kPollSliceMs);
        }
      }
      // The connection's end is seen before a new client is taken, so that
      // a client that comes just after the last one left is served.
      if (listenerAt > 0 && ready > 0 && (fds[listenerAt].revents & POLLIN)) takeClients();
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
  m.network = false;
  m.linkPath = folder + "/tty.usbserial-" + m.config.serial;
  if (!m.port.open(m.linkPath)) {
    m.lastError = m.port.error();
    return false;
  }
  return startThread();
}

bool Generator::startNetwork(NetMode mode, int port) {
  Impl& m = *impl_;
  std::lock_guard<std::mutex> lock(m.mu);
  if (m.started) {
    m.lastError = "already started";
    return false;
  }
  m.network = true;
  m.netMode = mode;
  m.linkPath.clear();
  if (!m.net.open(port)) {
    m.lastError = m.net.error();
    return false;
  }
  return startThread();
}

bool Generator::startThread() {
  // Called with mu held, the line open.
  Impl& m = *impl_;
  if (::pipe2(m.wake, O_NONBLOCK | O_CLOEXEC) != 0) {
    m.lastError = "pipe2 failed";
    m.closeLine();
    return false;
  }
  m.stopping = false;
  m.lastReceived = Clock::now();
  m.parser.reset();
  m.telnet.reset();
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
  m.closeLine();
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

std::string Generator::address() const {
  std::lock_guard<std::mutex> lock(impl_->mu);
  if (!impl_->network) return {};
  return std::string(impl_->netMode == NetMode::Rfc2217 ? "rfc2217" : "tcp") +
         "://127.0.0.1:" + std::to_string(impl_->net.port());
}

std::string Generator::lastError() const {
  std::lock_guard<std::mutex> lock(impl_->mu);
  return impl_->lastError;
}

std::vector<uint8_t> Generator::received() const {
  std::lock_guard<std::mutex> lock(impl_->mu);
  return impl_->received;
}

std::vector<uint8_t> Generator::receivedOnConnection() const {
  std::lock_guard<std::mutex> lock(impl_->mu);
  return impl_->receivedRaw;
}

void Generator::clearReceived() {
  std::lock_guard<std::mutex> lock(impl_->mu);
  impl_->received.clear();
  impl_->receivedRaw.clear();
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
    if (m.network) {
      if (m.net.port() == 0 || !m.net.open(m.net.port())) {
        m.lastError = m.net.port() == 0 ? "never started" : m.net.error();
        return false;
      }
    } else if (m.linkPath.empty() || !m.port.open(m.linkPath)) {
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
  return impl_->lineOpen();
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

ComPortLine Generator::comPortLine() const {
  std::lock_guard<std::mutex> lock(impl_->mu);
  return impl_->telnet.line();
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
