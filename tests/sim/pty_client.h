// The test side of the simulated line: opens the linked node raw and writes
// and reads bytes with deadlines, as an application would.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sim/generator.h"

namespace simtest {

using Bytes = std::vector<uint8_t>;

class PtyClient {
 public:
  explicit PtyClient(const std::string& path);
  ~PtyClient();
  PtyClient(const PtyClient&) = delete;
  PtyClient& operator=(const PtyClient&) = delete;

  bool isOpen() const { return fd_ >= 0; }
  void write(const Bytes& bytes);
  // Reads until count bytes arrived or timeoutMs passed; returns what came.
  Bytes read(size_t count, int timeoutMs = 1000);
  // True when the line reports a hang-up within timeoutMs.
  bool hungUp(int timeoutMs = 1000);

 private:
  int fd_ = -1;
};

// A running generator in its own temporary folder.
class SimFixture {
 public:
  explicit SimFixture(vornsim::Config config = {});
  ~SimFixture();
  vornsim::Generator& sim() { return sim_; }
  const std::string& folder() const { return folder_; }

 private:
  std::string folder_;
  vornsim::Generator sim_;
};

// Frame of a program block (0x0D) or firmware frame (0x55): little-endian
// length, CRC-16/XMODEM as 32 bits, then the body.
Bytes frame(uint8_t command, const Bytes& body, uint32_t crcField);
uint16_t crc16(const Bytes& data);
Bytes text(const std::string& s);  // bytes of s, with a NUL at the end
Bytes repeat(uint8_t byte, size_t count);
uint32_t bigEndian(const Bytes& record, size_t offset, size_t bytes);
std::string field(const Bytes& record, size_t offset, size_t size);  // up to the first NUL

}  // namespace simtest
