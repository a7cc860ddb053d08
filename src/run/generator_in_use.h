// The generator the program talks to: its device link (with the lock on its
// node), the poller that carries out Stop and the run controls and polls a
// monitored run, what the poller hands over on its way to the thread that
// draws, the run status display, the index of the program being run, and the
// record of the current (or last) monitored run, with the GRS hits it
// collected. The window and its command
// handlers use it through these operations; tests drive it without a
// window. No toolkit code here: the thread that runs the poller's cycles is
// given from outside.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include "device/ser_device.h"
#include "program/line_table.h"
#include "run/grs_hits.h"
#include "run/poll_cycle.h"
#include "run/run_record.h"
#include "run/run_view.h"

class GeneratorInUse {
 public:
  // controls: what the run display changes in the window.
  explicit GeneratorInUse(DisplayControls& controls);
  ~GeneratorInUse();
  GeneratorInUse(const GeneratorInUse&) = delete;
  GeneratorInUse& operator=(const GeneratorInUse&) = delete;

  serDevice& device() { return device_; }
  const serDevice& device() const { return device_; }

  // Makes the poller over this generator's device and hand-over (the window
  // gives one that runs on a thread of its own), and asks its first cycle to
  // stop whatever the generator may still be running. notify: see DisplayQueue.
  template <typename Poller>
  Poller& startPolling(std::function<void()> notify) {
    queue_.setNotify(std::move(notify));
    auto poller = std::make_unique<Poller>(&device_, &queue_, &grsHits_);
    Poller& made = *poller;
    poller_ = std::move(poller);
    return made;
  }
  // The poller (none before startPolling and after endPolling).
  PollCycle* poller() { return poller_.get(); }
  // Ends the poller's thread (a stop request still pending goes out first)
  // and lets it go; the device is closed afterwards.
  void endPolling();

  // Whether a monitored run is going: while it is, only the poller talks to
  // the generator. The one place this is asked.
  bool runGoing() const { return poller_ && poller_->runGoing(); }
  // Stop: the poller's next cycle sends the stop sequence.
  void requestStop();
  // A run control (4, 6 or 7) for the poller's next cycle, while a run is going.
  void requestControl(int code);
  // For a command that talks to the generator: see PollCycle::claimDevice.
  std::unique_lock<std::timed_mutex> claimDevice();

  // A monitored run was started: a record of its own.
  void startMonitoredRun();
  // Shows what the poller has handed over (on the thread that draws).
  void showHandedOver();

  StatusDisplay& display() { return display_; }
  // The current (or last) monitored run; none before the first.
  const std::optional<RunRecord>& monitoredRun() const { return screen_.record(); }
  // The GRS hits the last monitored run collected (the poller adds to them
  // while a run is polled; read them only while none is).
  const GrsHitList& grsHits() const { return grsHits_; }
  GrsHitList& grsHits() { return grsHits_; }
  // The index of the program being run (or last run): Run builds it, the
  // run's views find its lines there. Its buffer is had at the start, so
  // that a run does not fail for want of it later.
  LineTable& programLines() { return programLines_; }

 private:
  serDevice device_;
  StatusDisplay display_;
  LineTable programLines_;
  GrsHitList grsHits_;
  DisplayQueue queue_;
  RunScreen screen_;
  std::unique_ptr<PollCycle> poller_;
};
