// The status poller thread: wakes every 250 ms and runs one poll cycle. It is
// a joinable thread: the main window asks it to end and joins it before the
// window goes away.
#pragma once

#include <wx/thread.h>

#include <atomic>
#include <condition_variable>
#include <mutex>

#include "run/poll_cycle.h"

class serPoller : public wxThread, public PollCycle {
 public:
  serPoller(serDevice* serialDevice, StatusSink* statusSink, GrsHitList* hits = nullptr);
  ~serPoller() override;

  // Asks the body to end: wakes its sleep and ends any wait on the line at
  // once. A stop request still pending goes out before the body returns.
  // Join with Wait() afterwards.
  void requestQuit();
  // requestQuit, then joins the thread.
  void endThread() override;

  // The sleep between cycles. Only a benchmark shortens it, to put an hour
  // of polls through the window in minutes.
  std::atomic<int> cycleMilliseconds{250};

 protected:
  ExitCode Entry() override;

 private:
  // Sleeps one cycle or until a quit request; true when asked to quit.
  bool sleepCycle();

  std::mutex mutex;
  std::condition_variable wake;
  bool quitRequested = false;
};
