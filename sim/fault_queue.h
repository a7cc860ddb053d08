// The faults a test asked for, and the shaping of one reply by the fault
// that hits its exchange (sim/README.md gives each kind).
#pragma once

#include <cstdint>
#include <deque>
#include <vector>

#include "sim/generator.h"

namespace vornsim {

// How long a WriteFailure without a delay of its own stalls the line.
constexpr int kDefaultStallMs = 3000;

// One reply as it is to go out on the line.
struct Outgoing {
  std::vector<uint8_t> bytes;
  int delayBeforeMs = 0;
  int delayMiddleMs = 0;  // between the two halves
  bool unplugAfter = false;
  // From the reply on, the line takes no byte from the computer for so long:
  // its writes stall and, past their own bound, fail.
  int stallAfterMs = 0;
};

class FaultQueue {
 public:
  void add(const Fault& fault);
  void clear() { faults_.clear(); }

  // Queues the reply to one exchange, shaped by the fault that hits it.
  // Returns false when the exchange's effect must not happen (the generator
  // did not take the command: silence, refusal, wrong attention byte).
  bool reply(uint8_t command, std::vector<uint8_t> bytes, int delayMs, std::vector<Outgoing>& out);

 private:
  bool take(uint8_t command, Fault& fault);

  std::deque<Fault> faults_;
};

}  // namespace vornsim
