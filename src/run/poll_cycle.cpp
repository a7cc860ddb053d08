// The poll cycle: requests first, then one status poll and what it shows.
#include "run/poll_cycle.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#include "device/exchange.h"
#include "run/display_queue.h"
#include "run/grs_hits.h"
#include "run/line_table.h"
#include "run/reply_display.h"
#include "run/status_display.h"

namespace {

constexpr unsigned char POLL_BYTE = 0x01;
constexpr unsigned char SYNTAX_ERROR_BYTE = 0x03;
constexpr unsigned char STOP_BYTE = 0x02;
constexpr std::size_t SEQUENCE_LENGTH = 10;  // stop sequence and run controls
// Bound of a write during shut-down, so that Exit never waits long.
constexpr int QUIT_WRITE_TIMEOUT_MS = 300;

bool writeSequence(serDevice& device, unsigned char code) {
  unsigned char bytes[SEQUENCE_LENGTH];
  std::memset(bytes, code, sizeof bytes);
  return writeBytes(device, bytes, sizeof bytes) == 0;
}

}  // namespace

PollCycle::PollCycle(serDevice* serialDevice, StatusSink* statusSink)
    : device(serialDevice), display(statusSink) {
  cancelFd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  if (device) device->cancelFd = cancelFd;
}

PollCycle::~PollCycle() {
  if (device && device->cancelFd == cancelFd) device->cancelFd = -1;
  if (cancelFd >= 0) ::close(cancelFd);
}

void PollCycle::beginPolling() {
  replyLength = 62;
  clearHits();
  grsLatched = 0;
  std::memset(previous, 0, sizeof previous);
  previousTotal = 0;
  previousRemaining = 0;
}

bool PollCycle::requestPending() const {
  if (stopRequest.load() == 1) return true;
  return isRunning.load() == 1 && (control7Request.load() == 1 || control6Request.load() == 1 ||
                                   control4Request.load() == 1);
}

void PollCycle::runCycle() {
  if (!requestPending() && isRunning.load() == 0) return;
  std::lock_guard<std::timed_mutex> lock(deviceMutex);
  takeStopRequest();
  takeRunControls();
  if (isRunning.load() == 1) pollOnce();
  // The monitored run held the node for itself from its start; it is over.
  if (isRunning.load() == 0) releaseNodeLock(*device);
  // Handed over before the device is let go, so that a command that claims
  // the device finds this cycle's display operations waiting.
  display->post();
}

void PollCycle::takeStopRequest() {
  if (stopRequest.load() != 1) return;
  isRunning = 0;
  stopRequest = 0;
  if (device->isOpen == 0) openPort(*device);
  bool sent = false;
  if (device->isOpen != 0) {
    sent = writeSequence(*device, STOP_BYTE);
    if (!sent) sent = writeSequence(*device, STOP_BYTE);
  }
  GeneratorState state = unopenedState(*device);
  if (device->isOpen != 0) {
    state = GeneratorState{};
    state.kind = sent ? GeneratorState::Kind::Stopped : GeneratorState::Kind::Unknown;
  }
  if (state.kind != GeneratorState::Kind::Unknown) display->showGenerator(state);
  // Cut short by closing: finishOnQuit sends it again.
  if (!sent && quitting.load()) stopRequest = 1;
  std::memset(previous, 0, sizeof previous);
  closePort(*device);
  display->endRun(1);
  previousTotal = 0;
  previousRemaining = 0;
}

void PollCycle::takeRunControls() {
  struct Control {
    std::atomic<int>& request;
    unsigned char code;
  };
  Control controls[] = {{control7Request, 0x07}, {control6Request, 0x06}, {control4Request, 0x04}};
  for (Control& control : controls) {
    // A request found while no monitored run is polled stays pending.
    if (control.request.load() != 1 || isRunning.load() != 1) continue;
    control.request = 0;
    if (device->isOpen == 0) openPort(*device);
    if (device->isOpen == 0) continue;  // dropped
    writeSequence(*device, control.code);
    closePort(*device);
  }
}

void PollCycle::pollFailed(bool closeDevice) {
  display->setStatus(device->errorText);
  if (closeDevice) closePort(*device);
  markPrevious();
}

void PollCycle::pollOnce() {
  if (device->isOpen == 0) openPort(*device);
  if (device->isOpen == 0) {
    const GeneratorState gone = unopenedState(*device);
    display->showGenerator(gone);
    generatorLost = true;
    if (!gone.reason.empty()) linkReasonShown = true;
    return pollFailed(true);
  }
  // Nothing waiting now answers this poll: a reply that came too late, or
  // the rest of one longer than the reply length read last time. Taken for
  // the start of this reply, it would shift every field for good.
  discardInput(*device);
  if (writeBytes(*device, &POLL_BYTE, 1) != 0) return pollFailed(true);
  const std::size_t length =
      replyLength.load() == STATUS_REPLY_LONG ? STATUS_REPLY_LONG : STATUS_REPLY_SHORT;
  if (readBytes(*device, current, length) != 0) return pollFailed(false);

  const StatusReply reply(current, length);
  const std::uint8_t flags = reply.stateFlags();
  // Found again after the poll could not reach it: the status bar says so
  // whatever the reply shows, and the reason it was not reached goes.
  if (generatorLost) {
    GeneratorState back;
    back.kind = GeneratorState::Kind::Running;
    back.line = reply.lineNumber();
    display->showGenerator(back);
    generatorLost = false;
  }
  if (linkReasonShown) {
    display->setError(nullptr);
    linkReasonShown = false;
  }
  if (flags & STATE_STOPPED) {
    isRunning = 0;
    display->clearAll();
    display->setStatus("Stopped");
    GeneratorState stopped;
    stopped.kind = GeneratorState::Kind::Stopped;
    display->showGenerator(stopped);
    display->showProgress(stoppedProgress());
    std::memset(previous, 0, sizeof previous);
    previousTotal = 0;
    previousRemaining = 0;
    display->endRun(1);
  }
  if (flags & STATE_PAUSED) {
    display->clearAll();
    display->setStatus("Paused");
    display->setCleared(1);
    std::memset(previous, 0, sizeof previous);
  }
  if (flags & STATE_PROG_PAUSE) {
    display->clearAll();
    display->setStatus("Prog Pause");
    display->setCleared(1);
    std::memset(previous, 0, sizeof previous);
  }
  if (flags & STATE_HOLD) {
    display->setStatus("Hold");
    std::memset(previous, 0, sizeof previous);
  }
  if ((flags & STATE_SYNTAX_ERROR) && !fetchSyntaxError(reply.lineNumber())) return;
  if (flags & STATE_NO_VALUES) return;

  // Times have their own comparison.
  const std::uint32_t total = reply.totalTime();
  const std::uint32_t remaining = reply.remainingTime();
  if (total != previousTotal || remaining != previousRemaining) {
    previousTotal = total;
    previousRemaining = remaining;
    display->setTimes(formatDuration(total), formatDuration(remaining));
    if (total != 0 || remaining != 0) display->showProgress(progressOf(total, remaining));
  }
  if (total == 0 && remaining == 0) {
    display->setTimes("no estimate", "no estimate");
    // Every such cycle: the bar without an estimate moves on.
    display->showProgress(progressOf(0, 0));
  }

  // The times alone never count as a change.
  std::memset(current + statusfield::TOTAL_TIME, 0, 8);
  bool changed = false;
  for (std::size_t i = 0; i < length; ++i) {
    if (current[i] != previous[i]) {
      previous[i] = current[i];
      changed = true;
    }
  }
  if (!changed) return;

  const bool grs = (flags & STATE_GRS) != 0;
  if (grs && grsLatched.load() == 0) {
    const auto* text = reinterpret_cast<const char*>(current);
    addHit(makeGrsHit(text + statusfield::FREQ_A, text + statusfield::DUTY_A,
                      text + statusfield::FREQ_B, text + statusfield::DUTY_B));
    grsLatched = 1;
  } else if (!grs) {
    grsLatched = 0;
  }

  const bool fast = (flags & STATE_FAST_FREQ) != 0;
  // A line the table does not hold selects nothing.
  const LineSpan span = fast ? LineSpan{} : lineSpan(reply.lineNumber());
  if (span.found) {
    display->showLine(span.from, span.to);
  } else {
    display->showLine(0, 0);
  }
  display->setStatus(runningStatusText(reply));
  if (!(flags & STATE_STOPPED)) {
    GeneratorState running;
    running.kind = GeneratorState::Kind::Running;
    running.line = reply.lineNumber();
    display->showGenerator(running);
  }
  showReplyValues(reply, *display);
}

bool PollCycle::fetchSyntaxError(std::uint16_t line) {
  if (device->isOpen == 0) openPort(*device);
  if (device->isOpen == 0) return false;
  discardInput(*device);  // the rest of a status reply longer than announced
  writeBytes(*device, &SYNTAX_ERROR_BYTE, 1);
  unsigned char record[SYNTAX_ERROR_REPLY_SIZE];
  if (readBytes(*device, record, sizeof record) != 0) {
    const std::string text = "Syntax error";
    display->setError(&text);
  } else {
    const std::string text = syntaxErrorText(line, record);
    display->setError(&text);
    const LineSpan span = lineSpan(line);
    if (span.found) display->placeCaret(span.from);
  }
  closePort(*device);
  return true;
}

void PollCycle::cancelWaits() {
  quitting = true;
  if (cancelFd >= 0) {
    const std::uint64_t one = 1;
    const ssize_t written = ::write(cancelFd, &one, sizeof one);
    (void)written;  // a counter already set cancels as well
  }
}

void PollCycle::finishOnQuit() {
  if (cancelFd >= 0) {
    std::uint64_t count = 0;
    const ssize_t got = ::read(cancelFd, &count, sizeof count);
    (void)got;  // nothing to clear when it was never set
  }
  if (stopRequest.load() != 1) return;
  std::lock_guard<std::timed_mutex> lock(deviceMutex);
  const int writeBound = device->writeTimeoutMs;
  device->writeTimeoutMs = std::min(writeBound, QUIT_WRITE_TIMEOUT_MS);
  takeStopRequest();
  releaseNodeLock(*device);
  device->writeTimeoutMs = writeBound;
  display->post();
}

std::unique_lock<std::timed_mutex> PollCycle::claimDevice(std::chrono::milliseconds bound) {
  const auto deadline = std::chrono::steady_clock::now() + bound;
  while (requestPending() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  std::unique_lock<std::timed_mutex> lock(deviceMutex, std::defer_lock);
  (void)lock.try_lock_until(deadline);
  return lock;
}
