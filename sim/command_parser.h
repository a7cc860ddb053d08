// Incremental framing of the byte stream the generator receives: bytes may
// arrive in any pieces; complete commands come out as events in order.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace vornsim {

struct CommandEvent {
  uint8_t command = 0;
  // Program block and firmware frame: the length and CRC fields and the body.
  uint32_t length = 0;
  uint32_t crcField = 0;
  std::vector<uint8_t> body;  // frames: the body; store-name record: all 62 bytes
};

class CommandParser {
 public:
  using Clock = std::chrono::steady_clock;

  explicit CommandParser(int frameTimeoutMs = 1000) : frameTimeoutMs_(frameTimeoutMs) {}
  void setFrameTimeout(int ms) { frameTimeoutMs_ = ms; }

  // Feeds received bytes; complete commands are appended to events.
  void feed(const uint8_t* data, size_t count, Clock::time_point now,
            std::vector<CommandEvent>& events);
  // Ends a frame or a repeated run that has gone silent for too long.
  void tick(Clock::time_point now, std::vector<CommandEvent>& events);
  void reset();
  bool inFrame() const { return state_ != State::Idle; }

 private:
  enum class State { Idle, FrameHeader, FrameBody, StoreName };

  void feedIdle(uint8_t byte, std::vector<CommandEvent>& events);
  void endRun(std::vector<CommandEvent>& events);

  State state_ = State::Idle;
  CommandEvent pending_;
  size_t headerCount_ = 0;
  size_t bodyCount_ = 0;  // body bytes seen, kept or not
  uint8_t header_[8] = {};
  uint8_t runByte_ = 0;  // the repeated-byte command being counted
  int runCount_ = 0;
  Clock::time_point lastByte_{};
  int frameTimeoutMs_;
};

}  // namespace vornsim
