// Listening, taking and turning away clients, and ending connections in
// order on the loopback interface.
#include "sim/net_port.h"

#include <arpa/inet.h>
#include <linux/sockios.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace vornsim {

namespace {

// What a client that comes while another one is served reads before its
// connection ends; the application knows these words.
constexpr char IN_USE_NOTICE[] = "Port already in use\r\n";
constexpr auto REFUSED_GRACE = std::chrono::seconds(1);

// Reads and drops what has arrived; true when the other side has closed
// (or the connection failed).
bool drain(int fd) {
  char scrap[4096];
  for (;;) {
    const ssize_t n = ::recv(fd, scrap, sizeof scrap, MSG_DONTWAIT);
    if (n > 0) continue;
    if (n == 0) return true;
    return errno != EAGAIN && errno != EINTR;
  }
}

}  // namespace

bool NetPort::open(int port) {
  close();
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    error_ = std::string("socket: ") + std::strerror(errno);
    return false;
  }
  // The same port again after an unplug, while the old connection lingers.
  const int on = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<uint16_t>(port));
  socklen_t length = sizeof address;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(fd, 4) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    error_ = "listen on 127.0.0.1:" + std::to_string(port) + ": " + std::strerror(errno);
    ::close(fd);
    return false;
  }
  listener_ = fd;
  port_ = ntohs(address.sin_port);
  error_.clear();
  return true;
}

void NetPort::close() {
  dropConnection();
  if (listener_ >= 0) ::close(listener_);
  listener_ = -1;
  for (const Refused& r : refused_) ::close(r.fd);
  refused_.clear();
}

bool NetPort::accept() {
  bool taken = false;
  while (listener_ >= 0) {
    const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) break;
    // A served client that has closed its end already is let go first: the
    // next one is not turned away because its end was not read yet.
    char peek = 0;
    if (connection_ >= 0 && ::recv(connection_, &peek, 1, MSG_PEEK | MSG_DONTWAIT) == 0)
      dropConnection();
    if (connection_ < 0) {
      const int on = 1;
      // Each reply goes out at once, as from a line that is not held back.
      ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
      connection_ = fd;
      held_ = false;
      taken = true;
      continue;
    }
    // One client at a time: the second is told so and let go. Its bytes
    // are read before the close, so that it ends in order and the notice
    // is not lost to a reset.
    const ssize_t put =
        ::send(fd, IN_USE_NOTICE, sizeof IN_USE_NOTICE - 1, MSG_NOSIGNAL | MSG_DONTWAIT);
    (void)put;  // a client that is gone already needs no notice
    ::shutdown(fd, SHUT_WR);
    refused_.push_back({fd, std::chrono::steady_clock::now() + REFUSED_GRACE});
  }
  return taken;
}

void NetPort::tendRefused() {
  const auto now = std::chrono::steady_clock::now();
  for (size_t i = 0; i < refused_.size();) {
    if (drain(refused_[i].fd) || now >= refused_[i].until) {
      ::close(refused_[i].fd);
      refused_.erase(refused_.begin() + static_cast<long>(i));
    } else {
      ++i;
    }
  }
}

void NetPort::dropConnection() {
  if (connection_ < 0) return;
  drain(connection_);
  ::shutdown(connection_, SHUT_WR);
  ::close(connection_);
  connection_ = -1;
  held_ = false;
}

int NetPort::unreadByPeer() const {
  int count = 0;
  if (connection_ < 0 || ::ioctl(connection_, SIOCOUTQ, &count) != 0) return 0;
  return count;
}

}  // namespace vornsim
