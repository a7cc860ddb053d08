// The poll cycle: requests first, then one status poll and what it shows.
#include "run/poll_cycle.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#include "device/exchange.h"
#include "run/generator_state.h"
#include "run/grs_hits.h"
#include "run/reply_check.h"
#include "run/run_record.h"

namespace {

// Bound of a write during shut-down, so that Exit never waits long.
constexpr int QUIT_WRITE_TIMEOUT_MS = 300;
// ... and the opening of a generator on the network (a server that never
// sets the line must not hold the closing window for the usual bound).
constexpr int QUIT_CONNECT_TIMEOUT_MS = 1000;

}  // namespace

void decodeReply(const StatusReply& reply, RunSample& sample) {
  sample.flags = reply.stateFlags();
  sample.line = reply.lineNumber();
  sample.totalSeconds = reply.totalTime();
  sample.remainingSeconds = reply.remainingTime();
  sample.extendedRows = reply.hasExtendedFields();
  if ((sample.flags & STATE_HOLD) || !sample.showsValues()) return;
  sample.rows[0].set(reply.freqA(), reply.dutyA());
  sample.rows[1].set(reply.freqB(), reply.dutyB());
  sample.rows[2].set(reply.freqC(), "");
  if (!sample.extendedRows) return;
  sample.rows[3].set(reply.freqD(), "");
  sample.rows[4].set(reply.freqE(), "");
  sample.rows[5].set(rowFFrequencyText(reply.freqFRaw()), rowFDutyText(reply.dutyFRaw()));
}

PollCycle::PollCycle(serDevice* serialDevice, StatusSink* statusSink, GrsHitList* hits)
    : device(serialDevice), display(statusSink), grsHits(hits) {
  if (device) device->cancel = &cancel;
}

PollCycle::~PollCycle() {
  if (device && device->cancel == &cancel) device->cancel = nullptr;
}

void PollCycle::beginPolling() {
  replyLength = STATUS_REPLY_SHORT;
  clearGrsHits();
  grsLatched = 0;
  std::memset(previous, 0, sizeof previous);
}

void PollCycle::clearGrsHits() {
  if (grsHits) clearHits(*grsHits);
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
  forgetPrevious();
  markPrevious();
  lastReplyLength = 0;
  endHeld = false;
  outage.reset();
  lastReplySample.reset();
  lastHandedOver = RunSample{};
}

void PollCycle::forgetPrevious() {
  std::memset(previous, 0, sizeof previous);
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
  // the device finds this cycle's samples waiting.
  display->post();
}

void PollCycle::takeStopRequest() {
  if (stopRequest.load() != 1) return;
  RunSample sample;
  sample.run = runNumber.load();
  sample.stopOf = isRunning.load() == 1       ? RunSample::StopOf::MonitoredRun
                  : standAloneRun.load() == 1 ? RunSample::StopOf::StandAloneRun
                                              : RunSample::StopOf::Nothing;
  isRunning = 0;
  stopRequest = 0;
  standAloneRun = 0;
  if (device->isOpen == 0) openPort(*device);
  bool sent = false;
  if (device->isOpen != 0) {
    sent = succeeded(sendStopSequence(*device));
    if (!sent) sent = succeeded(sendStopSequence(*device));
  }
  sample.kind = sent ? RunSample::Kind::Stopped : RunSample::Kind::StopFailed;
  if (!sent) sample.note = device->errorText;
  if (device->isOpen == 0) {
    sample.link = unopenedState(*device);
  } else if (sent) {
    sample.link.kind = GeneratorState::Kind::Stopped;
  }
  handOver(sample);
  // Cut short by closing: finishOnQuit sends it again.
  if (!sent && quitting.load()) stopRequest = 1;
  forgetPrevious();
  closePort(*device);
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
  if (gone) {
    sample.link = unopenedState(*device);
  } else {
    sample.link.kind = GeneratorState::Kind::NoAnswer;
  }
  handOver(sample);
  outage.failed(sample.at, sample.wallTime, gone);
  if (closeDevice) closePort(*device);
  markPrevious();
}

void PollCycle::pollOnce() {
  const unsigned run = runNumber.load();
  if (run != polledRun) beginRun(run);
  std::size_t length = 0;
  if (!readReply(length)) return;
  const StatusReply reply(current, length);
  // A reply no generator sends is a failed poll, polled again.
  const ReplyCheck check = checkStatusReply(reply);
  if (!check.plausible) return pollFailed(false, check.reason, false);
  answeredAt = std::chrono::steady_clock::now();
  const std::uint8_t flags = reply.stateFlags();
  if (endUnconfirmed(flags, length)) return;

  RunSample sample = sampleOf(reply);
  if (flags & STATE_STOPPED) endRunOnStop(sample);
  // The page clears or holds: the next reply counts as changed.
  if (flags & (STATE_PAUSED | STATE_PROG_PAUSE | STATE_HOLD)) forgetPrevious();
  if (flags & STATE_SYNTAX_ERROR) fetchSyntaxError(sample);
  if (!(flags & STATE_NO_VALUES)) {
    sample.changed = changedSincePrevious(length);
    if (sample.changed) takeGrsHit(flags);
  }
  handOver(sample);
}

bool PollCycle::readReply(std::size_t& length) {
  if (device->isOpen == 0) openPort(*device);
  if (device->isOpen == 0) {
    pollFailed(true, device->errorText, true);
    return false;
  }
  // Nothing waiting now answers this poll: a reply that came too late, or
  // the rest of one longer than the reply length read last time. Taken for
  // the start of this reply, it would shift every field for good.
  discardInput(*device);
  if (!succeeded(writeBytes(*device, &POLL_COMMAND, 1))) {
    pollFailed(true, device->errorText, device->lineGone != 0);
    return false;
  }
  length = replyLength.load() == STATUS_REPLY_LONG ? STATUS_REPLY_LONG : STATUS_REPLY_SHORT;
  if (!succeeded(readBytes(*device, current, length))) {
    // A line that hung up never answers again: only a new opening can.
    const bool gone = device->lineGone != 0;
    pollFailed(gone, device->errorText, gone);
    return false;
  }
  return true;
}

bool PollCycle::endUnconfirmed(std::uint8_t flags, std::size_t length) {
  // One garbled reply ends nothing.
  const bool end = (flags & (STATE_STOPPED | STATE_SYNTAX_ERROR)) != 0;
  const bool confirmed = endHeld || sameApartFromStateAndTimes(current, length);
  std::memcpy(lastReply, current, length);
  lastReplyLength = length;
  endHeld = end && !confirmed;
  return endHeld;
}

RunSample PollCycle::sampleOf(const StatusReply& reply) {
  RunSample sample;
  sample.run = polledRun;
  decodeReply(reply, sample);
  if (sample.flags & STATE_HOLD) holdValues(sample, lastHandedOver);
  sample.at = std::chrono::steady_clock::now();
  sample.wallTime = std::chrono::system_clock::now();
  sample.outageEnded = outage.answered(sample.at, sample.wallTime);
  return sample;
}

void PollCycle::endRunOnStop(RunSample& sample) {
  isRunning = 0;
  // Why it ended, by the record's rule.
  sample.end = endOfReply(sample, lastReplySample ? &*lastReplySample : nullptr);
  forgetPrevious();
}

bool PollCycle::changedSincePrevious(std::size_t length) {
  // The times alone never count as a change.
  std::memset(current + statusfield::TOTAL_TIME, 0, 8);
  bool changed = false;
  for (std::size_t i = 0; i < length; ++i) {
    if (current[i] != previous[i]) {
      previous[i] = current[i];
      changed = true;
    }
  }
  return changed;
}

void PollCycle::takeGrsHit(std::uint8_t flags) {
  const bool grs = (flags & STATE_GRS) != 0;
  if (grs && grsLatched.load() == 0) {
    const auto* text = reinterpret_cast<const char*>(current);
    if (grsHits)
      addHit(makeGrsHit(text + statusfield::FREQ_A, text + statusfield::DUTY_A,
                        text + statusfield::FREQ_B, text + statusfield::DUTY_B),
             *grsHits);
    grsLatched = 1;
  } else if (!grs) {
    grsLatched = 0;
  }
}

bool PollCycle::sameApartFromStateAndTimes(const unsigned char* reply, std::size_t length) const {
  if (lastReplyLength != length) return false;
  for (std::size_t i = statusfield::LINE_NUMBER; i < length; ++i) {
    if (i != statusfield::STATE_FLAGS && reply[i] != lastReply[i]) return false;
  }
  return true;
}

void PollCycle::fetchSyntaxError(RunSample& sample) {
  using Record = RunSample::ErrorRecord;
  sample.note.clear();
  sample.errorRecord = Record::NotFetched;
  if (device->isOpen == 0) openPort(*device);
  if (device->isOpen == 0) return;
  discardInput(*device);  // the rest of a status reply longer than announced
  writeBytes(*device, &SYNTAX_ERROR_COMMAND, 1);
  unsigned char record[SYNTAX_ERROR_REPLY_SIZE];
  if (!succeeded(readBytes(*device, record, sizeof record))) {
    sample.errorRecord = Record::Unread;
  } else {
    sample.errorRecord = Record::Read;
    sample.note = fieldText(record, SYNTAX_ERROR_REPLY_SIZE);
  }
  closePort(*device);
}

void PollCycle::cancelWaits() {
  quitting = true;
  cancel.request();
}

void PollCycle::finishOnQuit() {
  cancel.clear();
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
