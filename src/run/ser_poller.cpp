// The poll cycle. So far it only honours the stop request; the device side of
// the cycle is added with the run commands.
#include "run/ser_poller.h"

#include <chrono>

serPoller::serPoller(serDevice* serialDevice, StatusDisplay* statusDisplay)
    : wxThread(wxTHREAD_JOINABLE), device(serialDevice), display(statusDisplay) {}

serPoller::~serPoller() = default;

void serPoller::requestQuit() {
  {
    std::lock_guard<std::mutex> lock(mutex);
    quitRequested = true;
  }
  wake.notify_all();
}

bool serPoller::sleepCycle() {
  std::unique_lock<std::mutex> lock(mutex);
  // wait_for measures on the steady clock.
  return wake.wait_for(lock, std::chrono::milliseconds(250), [this] { return quitRequested; });
}

wxThread::ExitCode serPoller::Entry() {
  replyLength = 62;
  grsLatched = 0;
  while (!sleepCycle()) {
    if (stopRequest.load() == 1) {
      isRunning = 0;
      stopRequest = 0;
    }
  }
  return nullptr;
}
