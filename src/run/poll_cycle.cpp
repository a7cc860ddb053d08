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
#include "program/line_table.h"
#include "run/display_queue.h"
#include "run/grs_hits.h"
#include "run/reply_check.h"
#include "run/reply_display.h"
#include "run/run_record.h"
#include "run/status_display.h"

namespace {

// Bound of a write during shut-down, so that Exit never waits long.
constexpr int QUIT_WRITE_TIMEOUT_MS = 300;
// ... and the opening of a generator on the network (a server that never
// sets the line must not hold the closing window for the usual bound).
constexpr int QUIT_CONNECT_TIMEOUT_MS = 1000;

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
  replyLength = STATUS_REPLY_SHORT;
  clearHits();
  grsLatched = 0;
  std::memset(previous, 0, sizeof previous);
  previousTotal = 0;
  previousRemaining = 0;
}

unsigned PollCycle::startMonitoredRun() {
  const unsigned run = runNumber.load() + 1;
  runNumber = run;
  standAloneRun = 0;
  isRunning = 1;
  return run;
}

void PollCycle::beginRun(unsigned run) {
  // A monitored run is the poller's from its first poll until isRunning
  // goes back to 0 (the generator's stop, or a stop request): anything that
  // must be held for the whole run, such as a claim on the generator's node
  // against other programs, is taken here and let go at those two places.
  polledRun = run;
  // A run that ended with the flag set must not swallow this run's first hit.
  grsLatched = 0;
  // The first reply counts as changed, whatever the last run showed.
  std::memset(previous, 0, sizeof previous);
  markPrevious();
  previousTotal = 0;
  previousRemaining = 0;
  lastReplyLength = 0;
  endHeld = false;
  outage.reset();
  runOutage.reset();
  lastReplySample.reset();
  lastHandedOver = RunSample{};
  valuesCleared = false;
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
  const bool monitored = isRunning.load() == 1;
  const bool standAlone = standAloneRun.load() == 1;
  isRunning = 0;
  stopRequest = 0;
  standAloneRun = 0;
  if (device->isOpen == 0) openPort(*device);
  bool sent = false;
  if (device->isOpen != 0) {
    sent = succeeded(sendStopSequence(*device));
    if (!sent) sent = succeeded(sendStopSequence(*device));
  }
  GeneratorState state = unopenedState(*device);
  if (device->isOpen != 0) {
    state = GeneratorState{};
    state.kind = sent ? GeneratorState::Kind::Stopped : GeneratorState::Kind::Unknown;
  }
  if (state.kind != GeneratorState::Kind::Unknown) display->showGenerator(state);
  // The status line ends the run it showed: stopped, or why the stop could
  // not go out. The values may stay.
  // Its text is the record's, as the run log and vornctl have it.
  RunSample sample;
  sample.run = runNumber.load();
  sample.kind = sent ? RunSample::Kind::Stopped : RunSample::Kind::StopFailed;
  if (!sent) sample.note = device->errorText;
  if (monitored || standAlone) display->setStatus(sample.statusText());
  if (monitored) {
    // Not the program's end: the bar keeps where the run was.
    display->showProgress(progressAtEnd(sample));
    handOver(sample);
  }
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
  Control controls[] = {{control7Request, CONTROL_7_COMMAND},
                        {control6Request, CONTROL_6_COMMAND},
                        {control4Request, CONTROL_4_COMMAND}};
  for (Control& control : controls) {
    // A request found while no monitored run is polled stays pending.
    if (control.request.load() != 1 || isRunning.load() != 1) continue;
    control.request = 0;
    if (device->isOpen == 0) openPort(*device);
    if (device->isOpen == 0) continue;  // dropped
    writeRepeated(*device, control.code);
    closePort(*device);
  }
}

void PollCycle::handOver(RunSample& sample) {
  // A reply is stamped when it was read.
  if (sample.at == RunSample::Steady::time_point{}) {
    sample.at = std::chrono::steady_clock::now();
    sample.wallTime = std::chrono::system_clock::now();
  }
  display->recordSample(sample);
  if (sample.kind == RunSample::Kind::Reply && !sample.endsRun()) lastReplySample = sample;
  lastHandedOver = sample;
}

void PollCycle::pollFailed(bool closeDevice, const std::string& text, bool gone) {
  RunSample sample;
  sample.run = polledRun;
  sample.kind = RunSample::Kind::Failed;
  sample.gone = gone;
  sample.note = text;
  handOver(sample);
  outage.failed(sample.at, sample.wallTime, gone);

  display->setStatus(text);
  // No values while no reply tells them: the rows, the times and the plot
  // show nothing until the generator answers again.
  if (!valuesCleared) {
    for (int row = 0; row < 6; ++row) display->setFrequency(row, "  ");
    for (const int row : {0, 1, 5}) display->setDuty(row, "  ");
    display->setTimes("  ", "  ");
    valuesCleared = true;
  }
  GeneratorState state;
  if (gone) {
    state = unopenedState(*device);
    if (!state.reason.empty()) linkReasonShown = true;
  } else {
    state.kind = GeneratorState::Kind::NoAnswer;
  }
  state.afterOutage = runOutage.has_value();
  display->showGenerator(state);
  previousTotal = 0;
  previousRemaining = 0;
  if (closeDevice) closePort(*device);
  markPrevious();
}

void PollCycle::pollOnce() {
  const unsigned run = runNumber.load();
  if (run != polledRun) beginRun(run);
  if (device->isOpen == 0) openPort(*device);
  if (device->isOpen == 0) return pollFailed(true, device->errorText, true);
  // Nothing waiting now answers this poll: a reply that came too late, or
  // the rest of one longer than the reply length read last time. Taken for
  // the start of this reply, it would shift every field for good.
  discardInput(*device);
  if (!succeeded(writeBytes(*device, &POLL_COMMAND, 1)))
    return pollFailed(true, device->errorText, device->lineGone != 0);
  const std::size_t length =
      replyLength.load() == STATUS_REPLY_LONG ? STATUS_REPLY_LONG : STATUS_REPLY_SHORT;
  if (!succeeded(readBytes(*device, current, length))) {
    // A line that hung up never answers again: only a new opening can.
    const bool gone = device->lineGone != 0;
    return pollFailed(gone, device->errorText, gone);
  }

  const StatusReply reply(current, length);
  // A reply no generator sends is a failed poll, polled again.
  const ReplyCheck check = checkStatusReply(reply);
  if (!check.plausible) return pollFailed(false, check.reason, false);
  answeredAt = std::chrono::steady_clock::now();

  const std::uint8_t flags = reply.stateFlags();
  // One garbled reply ends nothing: an end that differs from the reply
  // before it in more than its state waits for the next reply to confirm it.
  const bool end = (flags & (STATE_STOPPED | STATE_SYNTAX_ERROR)) != 0;
  const bool confirmed = endHeld || sameApartFromStateAndTimes(current, length);
  std::memcpy(lastReply, current, length);
  lastReplyLength = length;
  if (end && !confirmed) {
    endHeld = true;
    return;
  }
  endHeld = false;
  RunSample sample;
  sample.run = polledRun;
  sample.flags = flags;
  sample.line = reply.lineNumber();
  sample.totalSeconds = reply.totalTime();
  sample.remainingSeconds = reply.remainingTime();
  if (flags & STATE_HOLD) {
    // Hold leaves the rows and times as they are: the sample keeps what the
    // last one showed, so that the record, plot, run log and vornctl agree
    // with the page.
    sample.totalSeconds = lastHandedOver.totalSeconds;
    sample.remainingSeconds = lastHandedOver.remainingSeconds;
    for (int row = 0; row < 6; ++row) sample.rows[row] = lastHandedOver.rows[row];
  } else if (sample.showsValues()) {
    sample.rows[0].set(reply.freqA(), reply.dutyA());
    sample.rows[1].set(reply.freqB(), reply.dutyB());
    sample.rows[2].set(reply.freqC(), "");
    if (reply.hasExtendedFields()) {
      sample.rows[3].set(reply.freqD(), "");
      sample.rows[4].set(reply.freqE(), "");
      sample.rows[5].set(rowFFrequencyText(reply.freqFRaw()), rowFDutyText(reply.dutyFRaw()));
    }
  }
  sample.at = std::chrono::steady_clock::now();
  sample.wallTime = std::chrono::system_clock::now();
  sample.outageEnded = outage.answered(sample.at, sample.wallTime);
  if (sample.outageEnded) runOutage = sample.outageEnded;
  valuesCleared = false;

  GeneratorState state;
  state.afterOutage = runOutage.has_value();
  // Reached again: the reason it was not reached goes from the error page.
  if (linkReasonShown) {
    display->setError(nullptr);
    linkReasonShown = false;
  }
  if (flags & STATE_STOPPED) {
    isRunning = 0;
    display->clearAll();
    // Why it ended, by the record's rule: the bar is full only when the
    // program ran to its end.
    sample.end = endOfReply(sample, lastReplySample ? &*lastReplySample : nullptr);
    display->setStatus(sample.statusText());
    state.kind = GeneratorState::Kind::Stopped;
    display->showProgress(progressAtEnd(sample));
    std::memset(previous, 0, sizeof previous);
    previousTotal = 0;
    previousRemaining = 0;
    display->endRun(1);
  }
  if (flags & STATE_PAUSED) {
    display->clearAll();
    display->setStatus("Paused");
    display->setCleared(1);
    state.kind = GeneratorState::Kind::Paused;
    std::memset(previous, 0, sizeof previous);
  }
  if (flags & STATE_PROG_PAUSE) {
    display->clearAll();
    display->setStatus("Prog Pause");
    display->setCleared(1);
    state.kind = GeneratorState::Kind::ProgPause;
    std::memset(previous, 0, sizeof previous);
  }
  if (flags & STATE_HOLD) {
    display->setStatus("Hold");
    state.kind = GeneratorState::Kind::Hold;
    std::memset(previous, 0, sizeof previous);
  }
  if (flags & STATE_SYNTAX_ERROR) {
    const bool opened = fetchSyntaxError(reply.lineNumber(), sample.note);
    if (!opened) {
      handOver(sample);
      return;
    }
  }
  // The error page tells of an outage once the generator answers again, and
  // again at the end of the run, unless a syntax error stands there.
  const bool endOfRun = (flags & STATE_STOPPED) != 0;
  if (runOutage && (sample.outageEnded || endOfRun) && !(flags & STATE_SYNTAX_ERROR)) {
    const std::string text = outageText(*runOutage);
    display->setError(&text);
  }
  if (flags & STATE_NO_VALUES) {
    if (state.kind != GeneratorState::Kind::Unknown) display->showGenerator(state);
    handOver(sample);
    return;
  }
  state.kind = GeneratorState::Kind::Running;
  state.line = reply.lineNumber();
  display->showGenerator(state);
  handOver(sample);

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
  showReplyValues(reply, *display);
}

bool PollCycle::sameApartFromStateAndTimes(const unsigned char* reply, std::size_t length) const {
  if (lastReplyLength != length) return false;
  for (std::size_t i = statusfield::LINE_NUMBER; i < length; ++i) {
    if (i != statusfield::STATE_FLAGS && reply[i] != lastReply[i]) return false;
  }
  return true;
}

bool PollCycle::fetchSyntaxError(std::uint16_t line, std::string& description) {
  description.clear();
  if (device->isOpen == 0) openPort(*device);
  if (device->isOpen == 0) return false;
  discardInput(*device);  // the rest of a status reply longer than announced
  writeBytes(*device, &SYNTAX_ERROR_COMMAND, 1);
  unsigned char record[SYNTAX_ERROR_REPLY_SIZE];
  if (!succeeded(readBytes(*device, record, sizeof record))) {
    const std::string text = "Syntax error";
    display->setError(&text);
  } else {
    description = fieldText(record, SYNTAX_ERROR_REPLY_SIZE);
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
  const int connectBound = device->connectTimeoutMs;
  device->writeTimeoutMs = std::min(writeBound, QUIT_WRITE_TIMEOUT_MS);
  device->connectTimeoutMs = std::min(connectBound, QUIT_CONNECT_TIMEOUT_MS);
  takeStopRequest();
  releaseNodeLock(*device);
  device->writeTimeoutMs = writeBound;
  device->connectTimeoutMs = connectBound;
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
