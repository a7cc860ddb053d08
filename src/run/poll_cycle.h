// The work of the status poller, free of the thread that runs it: the
// requests the GUI thread leaves (stop, three run controls), the poll of a
// monitored run, the reactions to the generator's state flags, change
// detection, and the hand-over of one sample per poll (and per Stop): what
// the generator said and what the cycle did. What the views show of it is
// decided by run_view. No toolkit code here.
//
// Which replies count: a reply that did not arrive whole, or that no
// generator can send (see checkStatusReply), is a failed poll. Every other
// reply is shown as the generator sent it: its line as given (a line the
// program does not have selects nothing and gets no caret), its state bits
// as they say (unknown ones ignored), its texts as sent.
//
// An end is confirmed before it is acted on, so that one garbled reply never
// ends a run: a reply that reports an end (stopped, or a syntax error) is
// acted on at once when it equals the plausible reply before it in every
// byte but the state byte and the times; otherwise it is held, and the next
// plausible reply decides: when it reports an end too, that reply is acted
// on (the run ends, the syntax error is fetched), else the held one is
// forgotten. A held reply shows nothing and hands over no sample: the page
// keeps what it showed. A real end is thus acted on one poll later at most.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <mutex>
#include <optional>
#include <string>

#include "device/line_cancel.h"
#include "device/records.h"
#include "device/ser_device.h"
#include "run/grs_hits.h"
#include "run/outage.h"
#include "run/run_record.h"
#include "run/status_reply.h"

// Where the poll cycle hands over what it found: one sample per poll of a
// monitored run (the decoded reply, or the failure) and per Stop.
struct StatusSink {
  virtual ~StatusSink() = default;
  virtual void recordSample(const RunSample& sample) = 0;
  // The end of a cycle's samples: hands them over.
  virtual void post() {}
};

// A sink that shows nothing. A command that shows no status uses it as it
// is; one that only reports the samples overrides recordSample.
struct SilentStatusSink : StatusSink {
  void recordSample(const RunSample&) override {}
};

// What a plausible reply says, decoded into sample: state bits, line, times,
// and the rows' values while the state shows values (rows D to F only when
// the reply carries them). Hold: see holdValues.
void decodeReply(const StatusReply& reply, RunSample& sample);

class PollCycle {
 public:
  // hits: where the GRS hits of a monitored run go (its owner keeps them
  // after the run); none keeps no hits.
  PollCycle(serDevice* serialDevice, StatusSink* statusSink, GrsHitList* hits = nullptr);
  virtual ~PollCycle();
  PollCycle(const PollCycle&) = delete;
  PollCycle& operator=(const PollCycle&) = delete;

  serDevice* device;
  StatusSink* display;
  // Written by the cycle while a monitored run is polled; read and cleared
  // by others only while none is.
  GrsHitList* grsHits;
  std::atomic<int> grsLatched{0};
  std::atomic<int> isRunning{0};
  std::atomic<int> stopRequest{0};
  std::atomic<int> control7Request{0};
  std::atomic<int> control6Request{0};
  std::atomic<int> control4Request{0};
  std::atomic<unsigned char> replyLength{STATUS_REPLY_SHORT};
  DeviceInfo deviceInfo;
  // The number of the monitored run last started (0 before the first); each
  // sample the cycle hands over carries it.
  std::atomic<unsigned> runNumber{0};
  // 1 from the start of a stand-alone run until the next Stop or Run: the
  // stop then ends that run.
  std::atomic<int> standAloneRun{0};

  // Whether a monitored run is going: while it is, only the poller talks to
  // the generator. The one question every command asks.
  bool runGoing() const { return isRunning.load() != 0; }
  // A poller that runs its cycles on a thread of its own ends it here (a
  // stop request still pending goes out first) and joins it.
  virtual void endThread() {}

  // For Run, on its own thread while no monitored run is polled: a monitored
  // run starts now (isRunning becomes 1). Its first poll begins the run's
  // own state: nothing seen yet, no GRS flag latched, no outage. Returns the
  // run's number.
  unsigned startMonitoredRun();

  // The start of the poller's body: 62-byte replies, no hits, nothing seen yet.
  void beginPolling();
  // Forgets the GRS hits (a new run starts), while no monitored run is polled.
  void clearGrsHits();
  // One cycle after its sleep: the stop request, the run controls, then one
  // poll while a monitored run is active. Its samples are handed over at
  // its end.
  void runCycle();

  // When the last plausible reply was read (a held end too); the clock's
  // epoch before the first. For the thread that runs the cycles: vornctl
  // counts its bound on a silent generator from it.
  std::chrono::steady_clock::time_point lastAnswerAt() const { return answeredAt; }

  // Makes every wait on the line end at once (the application is closing)
  // and keeps ending them until finishOnQuit.
  void cancelWaits();
  // The last thing the poller does: a stop request still pending is carried
  // out with short bounds, so that the stop sequence goes out before the
  // device is closed.
  void finishOnQuit();

  // For the GUI thread before it talks to the generator: lets a pending
  // request finish (bounded), then takes the device for itself. The lock does
  // not own the device when the poller could not let go within the bound.
  std::unique_lock<std::timed_mutex> claimDevice(
      std::chrono::milliseconds bound = std::chrono::milliseconds(3000));

 private:
  bool requestPending() const;
  void takeStopRequest();
  void takeRunControls();
  void beginRun(unsigned run);
  void pollOnce();
  // Asks for a status reply and reads it into current; false (the failure
  // handed over) when none arrived. length: the reply's length.
  bool readReply(std::size_t& length);
  // A poll that found no plausible reply: the failure handed over, the
  // outage watched. gone: the generator's node was missing or its line hung
  // up.
  void pollFailed(bool closeDevice, const std::string& text, bool gone);
  // An end (stopped, or a syntax error) that differs from the reply before it
  // in more than its state waits for the next reply to confirm it; true while
  // it waits.
  bool endUnconfirmed(std::uint8_t flags, std::size_t length);
  // The sample of a plausible reply: its decoded values, times and state, or
  // for Hold the values shown before.
  RunSample sampleOf(const StatusReply& reply);
  // The generator reported its stop: the run is over, and why.
  void endRunOnStop(RunSample& sample);
  // The reply differs from the one before in more than its times; the bytes
  // that differ are kept for the next comparison.
  bool changedSincePrevious(std::size_t length);
  // A rising GRS flag records a hit of the rows A and B the generator sent.
  void takeGrsHit(std::uint8_t flags);
  // Fetches the syntax error's record into the sample (note: its
  // description).
  void fetchSyntaxError(RunSample& sample);
  void markPrevious() { previous[0] = 0xFF; }
  void forgetPrevious();
  // reply equals the last plausible reply of this run in every byte but the
  // state byte and the times.
  bool sameApartFromStateAndTimes(const unsigned char* reply, std::size_t length) const;
  void handOver(RunSample& sample);

  std::timed_mutex deviceMutex;
  LineCancel cancel;
  std::atomic<bool> quitting{false};
  unsigned char current[STATUS_REPLY_LONG] = {};
  unsigned char previous[STATUS_REPLY_LONG] = {};
  // The last plausible reply of this run, for the end confirmation
  // (length 0: none yet), and whether an end it reported is held.
  unsigned char lastReply[STATUS_REPLY_LONG] = {};
  std::size_t lastReplyLength = 0;
  bool endHeld = false;
  std::chrono::steady_clock::time_point answeredAt{};
  // The run whose state the fields below hold.
  unsigned polledRun = 0;
  OutageWatch outage;
  // The last reply of this run that did not end it, as handed over: what
  // an end is judged by.
  std::optional<RunSample> lastReplySample;
  // The last sample of this run handed over: what the page shows (Hold
  // keeps it).
  RunSample lastHandedOver;
};
