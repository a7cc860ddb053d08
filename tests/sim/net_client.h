// The test side of the simulated generator's network port: connects to
// 127.0.0.1 and writes and reads bytes with deadlines, as a client would.
#pragma once

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <vector>

namespace simtest {

class NetClient {
 public:
  using Bytes = std::vector<uint8_t>;

  explicit NetClient(int port) {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    if (::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
      ::close(fd_);
      fd_ = -1;
    }
  }
  ~NetClient() {
    if (fd_ >= 0) ::close(fd_);
  }
  NetClient(const NetClient&) = delete;
  NetClient& operator=(const NetClient&) = delete;

  bool connected() const { return fd_ >= 0; }
  void write(const Bytes& bytes) {
    if (fd_ >= 0) (void)!::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
  }
  // Reads until count bytes arrived, the connection ended or timeoutMs
  // passed; returns what came.
  Bytes read(size_t count, int timeoutMs = 1000) {
    Bytes got;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (fd_ >= 0 && got.size() < count && !ended_) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          end - std::chrono::steady_clock::now());
      pollfd p{fd_, POLLIN, 0};
      if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
      uint8_t buffer[4096];
      const ssize_t n = ::recv(fd_, buffer, std::min(sizeof buffer, count - got.size()), 0);
      if (n <= 0) {
        ended_ = true;
        break;
      }
      got.insert(got.end(), buffer, buffer + n);
    }
    return got;
  }
  // True when the server ends the connection within timeoutMs (what it
  // still sends is dropped).
  bool ended(int timeoutMs = 1000) {
    while (!ended_ && !read(4096, timeoutMs).empty()) {
    }
    return ended_;
  }

 private:
  int fd_ = -1;
  bool ended_ = false;
};

}  // namespace simtest
