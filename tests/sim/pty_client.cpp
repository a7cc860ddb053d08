// The test side of the simulated line.
#include "pty_client.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <stdexcept>

namespace simtest {

using Clock = std::chrono::steady_clock;

PtyClient::PtyClient(const std::string& path) {
  // O_NOCTTY keeps the line from becoming the test process's controlling terminal, and O_NONBLOCK
  // leaves all waiting to poll(), where it can be bounded.
  fd_ = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
  if (fd_ < 0) return;
  termios tio{};
  ::tcgetattr(fd_, &tio);
  ::cfmakeraw(&tio);
  ::tcsetattr(fd_, TCSANOW, &tio);
}

PtyClient::~PtyClient() {
  if (fd_ >= 0) ::close(fd_);
}

void PtyClient::write(const Bytes& bytes) {
  size_t done = 0;
  auto deadline = Clock::now() + std::chrono::seconds(5);
  // A write may take only part of the bytes, so done moves on by what was accepted. A full line is
  // waited for in steps of 50 ms, so that the deadline is looked at again.
  while (done < bytes.size() && Clock::now() < deadline) {
    ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
    if (n > 0) {
      done += static_cast<size_t>(n);
    } else {
      pollfd p{fd_, POLLOUT, 0};
      ::poll(&p, 1, 50);
    }
  }
}

Bytes PtyClient::read(size_t count, int timeoutMs) {
  Bytes out;
  auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  // One deadline covers the whole call: each pass waits only for the time left, so bytes trickling
  // in cannot extend it. Asked for 62 bytes within 300 ms and sent 10, it returns those 10.
  while (out.size() < count) {
    auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) break;
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(left)) <= 0) break;
    if (!(p.revents & POLLIN)) break;  // hang-up without data
    uint8_t buffer[4096];
    // Never takes more than is still missing; bytes beyond count stay queued for the next read.
    ssize_t n = ::read(fd_, buffer, std::min(sizeof buffer, count - out.size()));
    if (n <= 0) break;
    out.insert(out.end(), buffer, buffer + n);
  }
  return out;
}

bool PtyClient::hungUp(int timeoutMs) {
  pollfd p{fd_, POLLIN, 0};
  if (::poll(&p, 1, timeoutMs) <= 0) return false;
  // poll() reports these two even though only POLLIN was asked for.
  if (p.revents & (POLLHUP | POLLERR)) return true;
  uint8_t b;
  // Readable but yielding nothing also counts as a hang-up. A byte that does arrive is consumed
  // here, so a later read() will not see it.
  return ::read(fd_, &b, 1) <= 0;
}

SimFixture::SimFixture(vornsim::Config config) : sim_(std::move(config)) {
  char templ[] = "/tmp/vornsim-test-XXXXXX";
  // mkdtemp() fills in the X's in place, which is why templ is a writable array.
  if (!::mkdtemp(templ)) throw std::runtime_error("mkdtemp");
  folder_ = templ;
  if (!sim_.start(folder_)) throw std::runtime_error("start: " + sim_.lastError());
}

SimFixture::~SimFixture() {
  // rmdir() removes only an empty folder, so the simulator is stopped first.
  sim_.stop();
  ::rmdir(folder_.c_str());
}

uint16_t crc16(const Bytes& data) {
  // Bit by bit, independent of the simulator's table.
  uint16_t crc = 0;
  for (uint8_t byte : data) {
    // Each byte enters at the top and is shifted out high bit first. A single 0x01 becomes 0x0100,
    // reaches 0x8000 after seven shifts, and the eighth leaves 0x1021.
    crc = static_cast<uint16_t>(crc ^ (byte << 8));
    for (int i = 0; i < 8; ++i)
      crc = static_cast<uint16_t>((crc & 0x8000) ? (crc << 1) ^ 0x1021 : crc << 1);
  }
  return crc;
}

// The checksum is sent as given, not computed from the body, so a caller can also send one that
// does not match.
Bytes frame(uint8_t command, const Bytes& body, uint32_t crcField) {
  Bytes out{command};
  auto n = static_cast<uint32_t>(body.size());
  // Low byte first: a body of 300 bytes gives 2C 01 00 00.
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(n >> (8 * i)));
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(crcField >> (8 * i)));
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

Bytes text(const std::string& s) {
  Bytes out(s.begin(), s.end());
  out.push_back(0);
  return out;
}

Bytes repeat(uint8_t byte, size_t count) {
  return Bytes(count, byte);
}

uint32_t bigEndian(const Bytes& record, size_t offset, size_t bytes) {
  uint32_t v = 0;
  // at() throws on a record that is too short instead of reading past its end. Beyond four bytes
  // the first ones would be shifted out of v.
  for (size_t i = 0; i < bytes; ++i) v = v << 8 | record.at(offset + i);
  return v;
}

std::string field(const Bytes& record, size_t offset, size_t size) {
  std::string s;
  for (size_t i = offset; i < offset + size && i < record.size() && record[i] != 0; ++i)
    s += static_cast<char>(record[i]);
  return s;
}

}  // namespace simtest
