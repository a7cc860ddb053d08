// A simulated generator linked in a fresh device folder, the device record
// that talks to it, and helpers that build the bytes a test expects with the
// simulator's own code (never the application's encoders).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "device/ser_device.h"
#include "pty_fixture.h"
#include "sim/generator.h"
#include "sim/wire_records.h"

namespace simline {

using Bytes = std::vector<unsigned char>;

inline const Bytes WAKE_UP = {0x00, 0x15, 0x16, 0x17, 0x18};

inline Bytes operator+(Bytes left, const Bytes& right) {
  left.insert(left.end(), right.begin(), right.end());
  return left;
}

inline Bytes repeat(unsigned char byte, std::size_t count) {
  return Bytes(count, byte);
}

// The attention byte, the device information command, and a program block
// (attention, 0x0D, little-endian length and CRC, the payload).
inline Bytes infoQuery() {
  return {0x08, 0x05};
}
inline Bytes programBlock(const std::string& payloadWithoutNul) {
  Bytes payload(payloadWithoutNul.begin(), payloadWithoutNul.end());
  payload.push_back(0);
  const std::uint32_t crc = vornsim::crc16Xmodem(payload);
  const auto n = static_cast<std::uint32_t>(payload.size());
  Bytes block = {0x08, 0x0D};
  for (int i = 0; i < 4; ++i) block.push_back(static_cast<unsigned char>(n >> (8 * i)));
  for (int i = 0; i < 4; ++i) block.push_back(static_cast<unsigned char>(crc >> (8 * i)));
  return block + payload;
}

inline vornsim::Fault fault(vornsim::FaultKind kind, int command, int times = 1,
                            std::size_t keepBytes = 0, int delayMs = 0) {
  vornsim::Fault f{};
  f.kind = kind;
  f.command = command;
  f.times = times;
  f.keepBytes = keepBytes;
  f.delayMs = delayMs;
  return f;
}

struct SimLine {
  explicit SimLine(const vornsim::Config& config = {}) : sim(config) {
    started = sim.start(folder.path());
    initDevice(device);
    // Room for a busy machine to answer; silent cases set their own bound.
    device.readTimeoutMs = 300;
  }
  ~SimLine() { closePort(device); }

  // What the generator received, once expected.size() bytes are in and the
  // line has been quiet long enough for any extra byte to show.
  Bytes wire(std::size_t expected) const {
    sim.waitReceived(expected, 3000);
    sim.waitIdle(60, 2000);
    return sim.received();
  }
  Bytes wire(const Bytes& expected) const { return wire(expected.size()); }

  testpty::DeviceFolder folder;
  vornsim::Generator sim;
  bool started = false;
  serDevice device;
};

}  // namespace simline
