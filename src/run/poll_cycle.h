// The work of the status poller, free of the thread that runs it: the
// requests the GUI thread leaves (stop, three run controls), the poll of a
// monitored run, the reactions to the generator's state flags, change
// detection, and the display operations that follow. No toolkit code here.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <mutex>

#include "device/records.h"
#include "device/ser_device.h"
#include "run/status_reply.h"

struct StatusSink;

class PollCycle {
 public:
  PollCycle(serDevice* serialDevice, StatusSink* statusSink);
  virtual ~PollCycle();
  PollCycle(const PollCycle&) = delete;
  PollCycle& operator=(const PollCycle&) = delete;

  serDevice* device;
  StatusSink* display;
  std::atomic<int> grsLatched{0};
  std::atomic<int> isRunning{0};
  std::atomic<int> stopRequest{0};
  std::atomic<int> control7Request{0};
  std::atomic<int> control6Request{0};
  std::atomic<int> control4Request{0};
  std::atomic<unsigned char> replyLength{62};
  DeviceInfo deviceInfo;

  // The start of the poller's body: 62-byte replies, no hits, nothing seen yet.
  void beginPolling();
  // One cycle after its sleep: the stop request, the run controls, then one
  // poll while a monitored run is active. Display operations are handed
  // over at its end.
  void runCycle();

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
  void pollOnce();
  void pollFailed(bool closeDevice);
  // false when the device could not be opened (the cycle ends at once)
  bool fetchSyntaxError(std::uint16_t line);
  void markPrevious() { previous[0] = 0xFF; }

  std::timed_mutex deviceMutex;
  int cancelFd = -1;
  std::atomic<bool> quitting{false};
  unsigned char current[STATUS_REPLY_LONG] = {};
  unsigned char previous[STATUS_REPLY_LONG] = {};
  std::uint32_t previousTotal = 0;
  std::uint32_t previousRemaining = 0;
  // The status bar says the generator was not reached, and (for one on the
  // network) the error page says why; both change once it answers again.
  bool generatorLost = false;
  bool linkReasonShown = false;
};
