// What the status reply reports at one moment: times, line, state bits and
// the rows' outputs. The running program gives it, or a test's script.
#pragma once

#include <cstdint>

namespace vornsim {

// State bits of the status reply.
constexpr uint8_t kStateStopped = 0x01;
constexpr uint8_t kStateSyntaxError = 0x02;
constexpr uint8_t kStatePaused = 0x04;
constexpr uint8_t kStateHold = 0x08;
constexpr uint8_t kStateProgPause = 0x10;
constexpr uint8_t kStateGrs = 0x20;
constexpr uint8_t kStateFastFreq = 0x40;

struct ChannelOutput {
  bool on = false;  // off: the row's fields are empty (texts) or 0 (row F's numbers)
  double hz = 0.0;
  double duty = 50.0;
};

struct RunStatus {
  uint32_t totalTime = 0;
  uint32_t remainingTime = 0;
  uint16_t line = 0;
  uint8_t flags = kStateStopped;
  ChannelOutput a, b, c, d, e, f;
};

}  // namespace vornsim
