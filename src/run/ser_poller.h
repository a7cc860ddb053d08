// The status poller thread: wakes every 250 ms and carries out the requests
// the GUI thread leaves in it. It is a joinable thread: the main window asks
// it to end and joins it before the window goes away.
#pragma once

#include <wx/thread.h>

#include <atomic>
#include <condition_variable>
#include <mutex>

#include "device/records.h"
#include "device/ser_device.h"

struct StatusDisplay;

class serPoller : public wxThread {
 public:
  serPoller(serDevice* serialDevice, StatusDisplay* statusDisplay);
  ~serPoller() override;

  // Asks the body to end; wakes it at once. Join with Wait() afterwards.
  void requestQuit();

  serDevice* device;
  StatusDisplay* display;
  std::atomic<int> grsLatched{0};
  std::atomic<int> isRunning{0};
  std::atomic<int> stopRequest{0};
  std::atomic<int> control7Request{0};
  std::atomic<int> control6Request{0};
  std::atomic<int> control4Request{0};
  std::atomic<unsigned char> replyLength{62};
  DeviceInfo deviceInfo;

 protected:
  ExitCode Entry() override;

 private:
  // Sleeps one cycle or until a quit request; true when asked to quit.
  bool sleepCycle();

  std::mutex mutex;
  std::condition_variable wake;
  bool quitRequested = false;
};
