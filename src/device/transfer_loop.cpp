// The transfer loop shared by the device node and the network connection,
// on every platform: it waits through the back end's nodecalls::waitFor,
// whose readiness flags are poll()'s (WSAPoll's on Windows).
//
// The bound is looked at on every round, not only when poll() finds
// nothing: a peer that keeps the descriptor busy without sending a byte that
// counts (telnet commands without end) would otherwise hold a read for ever.
// The first round of a read waits in any case, as a read with no bound left
// does.
#include "device/transfer_loop.h"

#include <poll.h>

#include <algorithm>
#include <cerrno>

#include "device/node_calls.h"

namespace transferloop {

namespace {

bool hungUp(int revents) {
  return (revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
}

Clock::time_point renewed(int silenceMs) {
  return Clock::now() + std::chrono::milliseconds(silenceMs);
}

// Takes what the step did into result. True when the transfer ends here.
bool ended(Transfer& result, const Step& step) {
  result.count += step.bytes;
  switch (step.kind) {
    case Step::Kind::Failed:
      result.failed = true;
      return true;
    case Step::Kind::Gone:
      result.failed = true;
      result.lineGone = true;
      return true;
    case Step::Kind::Moved:
    case Step::Kind::Again:
    case Step::Kind::Blocked:
      break;
  }
  return false;
}

}  // namespace

Transfer read(int fd, std::size_t count, const Bounds& bounds, const LineCancel* cancel,
              const StepCall& step) {
  Transfer result;
  auto deadline = renewed(bounds.silenceMs);
  long calls = 0;
  bool first = true;
  while (result.count < count && calls < bounds.maxCalls) {
    const auto limit = std::min(deadline, bounds.overall);
    if (!first && Clock::now() >= limit) break;  // silence for the whole bound: a short read
    first = false;
    const int left = nodecalls::millisecondsLeft(limit);
    const bool sliced = bounds.sliceMs > 0;
    const int ready =
        nodecalls::waitFor(fd, POLLIN, sliced ? std::min(left, bounds.sliceMs) : left, cancel);
    if (ready == nodecalls::WAIT_CANCELLED) {
      result.failed = true;
      result.cancelled = true;
      break;
    }
    if (ready < 0) {
      if (errno == EINTR) continue;
      result.failed = true;
      break;
    }
    if (ready == 0) {
      const bool waiting = sliced && bounds.bytesWaiting && bounds.bytesWaiting();
      if (!waiting) {
        if (sliced && left > 0) continue;  // the next slice
        break;                             // silence for the whole bound: a short read
      }
    } else if ((ready & POLLIN) == 0) {
      // Hang-up or error without data: nothing will ever arrive.
      result.failed = true;
      result.lineGone = hungUp(ready);
      break;
    }
    ++calls;
    const Step done = step(result.count, limit);
    if (ended(result, done)) break;
    if (done.kind == Step::Kind::Moved && done.bytes > 0) deadline = renewed(bounds.silenceMs);
  }
  return result;
}

Transfer write(int fd, std::size_t count, const Bounds& bounds, const LineCancel* cancel,
               const StepCall& step) {
  Transfer result;
  auto deadline = renewed(bounds.silenceMs);
  long calls = 0;
  while (result.count < count && calls < bounds.maxCalls) {
    ++calls;
    const Step done = step(result.count, std::min(deadline, bounds.overall));
    if (ended(result, done)) break;
    if (done.kind == Step::Kind::Again) continue;
    if (done.kind == Step::Kind::Moved && done.bytes > 0) {
      deadline = renewed(bounds.silenceMs);
      continue;
    }
    // Blocked, or a call that took nothing: wait until the line takes more.
    const auto limit = std::min(deadline, bounds.overall);
    int ready = 0;
    do {
      if (Clock::now() >= limit) {
        ready = 0;
        break;
      }
      ready = nodecalls::waitFor(fd, POLLOUT, nodecalls::millisecondsLeft(limit), cancel);
    } while (ready == -1 && errno == EINTR);
    if (ready == nodecalls::WAIT_CANCELLED) {
      result.failed = true;
      result.cancelled = true;
      break;
    }
    if (ready <= 0) {
      result.failed = true;  // the line took nothing for the whole bound, or poll() failed
      break;
    }
    if ((ready & POLLOUT) == 0 && hungUp(ready)) {
      result.failed = true;
      result.lineGone = true;
      break;
    }
  }
  return result;
}

}  // namespace transferloop
