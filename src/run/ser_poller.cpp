// The poller thread's body: sleep, cycle, and the last stop at quit.
#include "run/ser_poller.h"

#include <chrono>

serPoller::serPoller(serDevice* serialDevice, StatusSink* statusSink, GrsHitList* hits)
    : wxThread(wxTHREAD_JOINABLE), PollCycle(serialDevice, statusSink, hits) {}

serPoller::~serPoller() = default;

void serPoller::requestQuit() {
  {
    std::lock_guard<std::mutex> lock(mutex);
    quitRequested = true;
  }
  cancelWaits();
  wake.notify_all();
}

void serPoller::endThread() {
  requestQuit();
  // Blocking: a yielding wait would run event handlers while the window goes away.
  Wait(wxTHREAD_WAIT_BLOCK);
}

bool serPoller::sleepCycle() {
  std::unique_lock<std::mutex> lock(mutex);
  // wait_for measures on the steady clock.
  return wake.wait_for(lock, std::chrono::milliseconds(cycleMilliseconds.load()),
                       [this] { return quitRequested; });
}

wxThread::ExitCode serPoller::Entry() {
  beginPolling();
  while (!sleepCycle()) runCycle();
  finishOnQuit();
  return nullptr;
}
