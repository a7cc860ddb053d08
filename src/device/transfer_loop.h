// The one loop that moves the bytes of an exchange over the generator's
// line, a device node or a network connection alike: the silence bound on
// the monotonic clock (renewed by every byte that counts), an overall bound,
// the line's cancel, interrupted calls, and a line that hangs up. What a
// single read or write call is (read(), recv() with telnet decoding, send()
// with escaping) is the caller's step. No toolkit code here.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <limits>

#include "device/line_cancel.h"

namespace transferloop {

using Clock = std::chrono::steady_clock;

// What a transfer came to.
struct Transfer {
  std::size_t count = 0;   // bytes moved
  bool failed = false;     // a call failed, or the deadline passed before all bytes moved
  bool lineGone = false;   // hang-up, EIO or end of file: the adapter is unplugged
  bool cancelled = false;  // the cancel was requested while waiting
};

// What one call of the step did.
struct Step {
  enum class Kind {
    Moved,    // `bytes` moved (0 is allowed: the call took only protocol bytes)
    Again,    // interrupted, or nothing there after all: call again
    Blocked,  // the line takes nothing now: wait until it does
    Failed,   // the call failed; the transfer ends
    Gone,     // the line or the connection has ended; the transfer ends
  };
  Kind kind = Kind::Again;
  std::size_t bytes = 0;

  static Step moved(std::size_t count) { return {Kind::Moved, count}; }
  static Step again() { return {Kind::Again, 0}; }
  static Step blocked() { return {Kind::Blocked, 0}; }
  static Step failed() { return {Kind::Failed, 0}; }
  static Step gone() { return {Kind::Gone, 0}; }
};

// One call on the descriptor for the bytes after the first `done`; `limit`
// is when the transfer's current bound runs out (for any answer the step
// must send on its own, such as telnet replies).
using StepCall = std::function<Step(std::size_t done, Clock::time_point limit)>;

struct Bounds {
  int silenceMs = 0;                                 // the longest wait without a byte that counts
  long maxCalls = std::numeric_limits<long>::max();  // calls of the step, at most
  Clock::time_point overall = Clock::time_point::max();  // however the bytes trickle in
  // Above 0: a read waits in slices this long, and asks bytesWaiting after
  // each slice whether bytes have arrived that poll() does not report.
  int sliceMs = 0;
  std::function<bool()> bytesWaiting;
};

// A read: waits until the descriptor is readable, then steps. Silence for
// the whole bound ends it as a short read (not failed); a hang-up without
// data, a failed step or a failed wait ends it as failed.
Transfer read(int fd, std::size_t count, const Bounds& bounds, const LineCancel* cancel,
              const StepCall& step);

// A write: steps first, and waits for the descriptor to take more only when
// the step is blocked. A line that took nothing for the silence bound ends
// it as failed.
Transfer write(int fd, std::size_t count, const Bounds& bounds, const LineCancel* cancel,
               const StepCall& step);

}  // namespace transferloop
