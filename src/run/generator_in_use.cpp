// The generator in use: its link, its poller and the record of its run.
#include "run/generator_in_use.h"

// Ties the device link to the poller and passes what the poller hands over to the run screen. Stop
// and the run controls only set flags on the poller for its own thread to act on; without a poller
// they do nothing.
GeneratorInUse::GeneratorInUse(DisplayControls& controls)
    : screen_(display_, controls, &programLines_) {
  allocateLineTable(programLines_);
  initDevice(device_);
}

GeneratorInUse::~GeneratorInUse() {
  // The poller holds a pointer to the device, so its thread must end before the port is closed.
  endPolling();
  closePort(device_);
}

void GeneratorInUse::endPolling() {
  if (!poller_) return;
  poller_->endThread();
  poller_.reset();
}

void GeneratorInUse::requestStop() {
  if (poller_) poller_->stopRequest = 1;
}

void GeneratorInUse::requestControl(int code) {
  if (!runGoing()) return;
  switch (code) {
    case 4:
      poller_->control4Request = 1;
      break;
    case 6:
      poller_->control6Request = 1;
      break;
    case 7:
      poller_->control7Request = 1;
      break;
    default:
      break;
  }
}

std::unique_lock<std::timed_mutex> GeneratorInUse::claimDevice() {
  if (!poller_) return {};
  return poller_->claimDevice();
}

void GeneratorInUse::startMonitoredRun() {
  if (!poller_) return;
  screen_.startRun(poller_->runNumber.load(), std::chrono::steady_clock::now(),
                   std::chrono::system_clock::now());
}

void GeneratorInUse::showHandedOver() {
  screen_.show(queue_.take());
}
