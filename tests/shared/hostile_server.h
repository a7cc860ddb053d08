// A serial port server that misbehaves, for the tests of the network link's
// bounds: it listens on 127.0.0.1 on a free port, in a thread of its own,
// serves one client after another the same way, reads and drops whatever a
// client sends, and stops by itself (when the object goes, or after its
// lifetime at the latest).
#pragma once

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace hostiletest {

enum class Mode {
  EndlessSubnegotiation,  // agrees to the COM port option, then IAC SB ... and never IAC SE
  IacFlood,               // telnet commands without end: WILL, DO and NOP
  Garbage,                // bytes of every value without end
  Silence,                // takes the connection and says nothing
  Slow,                   // one data byte every 100 ms
  CloseMidReply,          // once the client has spoken: half a reply, then the end
};

inline const char* modeName(Mode mode) {
  switch (mode) {
    case Mode::EndlessSubnegotiation:
      return "EndlessSubnegotiation";
    case Mode::IacFlood:
      return "IacFlood";
    case Mode::Garbage:
      return "Garbage";
    case Mode::Silence:
      return "Silence";
    case Mode::Slow:
      return "Slow";
    case Mode::CloseMidReply:
      return "CloseMidReply";
  }
  return "?";
}

class Server {
 public:
  explicit Server(Mode mode, std::chrono::milliseconds lifetime = std::chrono::seconds(60))
      : mode_(mode), lifetime_(lifetime) {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener_, 4) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
      return;
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { serve(); });
  }
  ~Server() {
    stopping_ = true;
    if (thread_.joinable()) thread_.join();
    if (listener_ >= 0) ::close(listener_);
  }
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  int port() const { return port_; }
  std::string address(const std::string& scheme = "rfc2217") const {
    return scheme + "://127.0.0.1:" + std::to_string(port_);
  }
  // Connections taken so far, and bytes sent on all of them.
  int clients() const { return clients_.load(); }
  std::uint64_t bytesSent() const { return sent_.load(); }

 private:
  using Clock = std::chrono::steady_clock;
  static constexpr std::size_t CHUNK = 64 * 1024;
  static constexpr unsigned char IAC = 255, SB = 250, WILL = 251, DO = 253, NOP = 241;

  void serve() {
    const auto end = Clock::now() + lifetime_;
    int client = -1;
    while (!stopping_.load() && Clock::now() < end) {
      if (client < 0) {
        pollfd entry{listener_, POLLIN, 0};
        if (::poll(&entry, 1, 20) <= 0) continue;
        client = ::accept4(listener_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (client < 0) continue;
        // A flood keeps the client's side full: it never finds the
        // connection quiet, however it is scheduled.
        const int room = 4 << 20;
        ::setsockopt(client, SOL_SOCKET, SO_SNDBUF, &room, sizeof room);
        ++clients_;
        begin();
      }
      if (!serveRound(client)) {
        ::close(client);
        client = -1;
      }
    }
    if (client >= 0) ::close(client);
  }

  // The state of one connection.
  void begin() {
    pending_.clear();
    heard_ = false;
    closeAt_.reset();
    nextSlow_ = Clock::now();
    random_ = 12345;
    if (mode_ == Mode::EndlessSubnegotiation) {
      // The COM port option agreed, then a body that never ends.
      pending_ = {IAC, DO, 44, IAC, SB, 44, 101};
    } else if (mode_ == Mode::IacFlood) {
      pending_ = {IAC, DO, 44};
    }
  }

  // More of what the mode sends, when what is pending has gone out.
  void refill() {
    switch (mode_) {
      case Mode::EndlessSubnegotiation:
        pending_.assign(CHUNK, 'x');
        break;
      case Mode::IacFlood:
        for (std::size_t i = 0; i < CHUNK / 8; ++i)
          pending_.insert(pending_.end(), {IAC, WILL, 1, IAC, DO, 24, IAC, NOP});
        break;
      case Mode::Garbage:
        pending_.resize(CHUNK);
        for (unsigned char& byte : pending_) {
          random_ = random_ * 1103515245u + 12345u;
          byte = static_cast<unsigned char>(random_ >> 16);
        }
        break;
      case Mode::Slow:
        if (Clock::now() >= nextSlow_) {
          pending_ = {0x55};
          nextSlow_ += std::chrono::milliseconds(100);
        }
        break;
      case Mode::CloseMidReply:
        if (heard_ && !closeAt_) {
          // The beginning of what a serial port server answers, cut in the
          // middle of a subnegotiation; and on a raw port, half a reply.
          pending_ = {IAC, DO, 44, IAC, SB, 44, 101, 0x00, 0x03, 0x4C, 0x01};
          closeAt_ = Clock::now() + std::chrono::milliseconds(20);
        }
        break;
      case Mode::Silence:
        break;
    }
  }

  // False when the connection is over.
  bool serveRound(int client) {
    unsigned char drop[4096];
    for (;;) {
      const ssize_t got = ::recv(client, drop, sizeof drop, MSG_DONTWAIT);
      if (got == 0) return false;
      if (got < 0) {
        if (errno == EAGAIN || errno == EINTR) break;
        return false;
      }
      heard_ = true;
    }
    if (closeAt_ && Clock::now() >= *closeAt_) return false;
    if (pending_.empty()) refill();
    short events = POLLIN;
    if (!pending_.empty()) {
      const ssize_t put =
          ::send(client, pending_.data(), pending_.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
      if (put > 0) {
        sent_ += static_cast<std::uint64_t>(put);
        pending_.erase(pending_.begin(), pending_.begin() + put);
      } else if (put < 0 && errno != EAGAIN && errno != EINTR) {
        return false;
      }
      if (!pending_.empty()) events |= POLLOUT;
    }
    // Never longer than a slow byte's turn, and never so long that the
    // server misses its end.
    const bool flooding = !pending_.empty() || mode_ == Mode::Garbage || mode_ == Mode::IacFlood ||
                          mode_ == Mode::EndlessSubnegotiation;
    pollfd entry{client, events, 0};
    ::poll(&entry, 1, flooding && (events & POLLOUT) == 0 ? 0 : 10);
    return true;
  }

  const Mode mode_;
  const std::chrono::milliseconds lifetime_;
  int listener_ = -1;
  int port_ = 0;
  std::thread thread_;
  std::atomic<bool> stopping_{false};
  std::atomic<int> clients_{0};
  std::atomic<std::uint64_t> sent_{0};
  std::vector<unsigned char> pending_;
  bool heard_ = false;
  std::optional<Clock::time_point> closeAt_;
  Clock::time_point nextSlow_;
  std::uint32_t random_ = 12345;
};

}  // namespace hostiletest
