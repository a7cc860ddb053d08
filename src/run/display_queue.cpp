// The hand-over of the poll cycle's samples from the poller to the GUI thread.
#include "run/display_queue.h"

#include <utility>

DisplayQueue::DisplayQueue(std::function<void()> notify) : notify_(std::move(notify)) {}

void DisplayQueue::setNotify(std::function<void()> notify) {
  std::lock_guard<std::mutex> lock(mutex_);
  notify_ = std::move(notify);
}

void DisplayQueue::recordSample(const RunSample& sample) {
  open_.push_back(sample);
}

void DisplayQueue::post() {
  if (open_.empty()) return;
  std::function<void()> notify;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    for (RunSample& sample : open_) ready_.push_back(std::move(sample));
    // Two posts before a take cause one notify, and that take returns both batches.
    if (!notified_) {
      notified_ = true;
      notify = notify_;
    }
  }
  open_.clear();
  // Runs with the mutex released, because take locks it too and a notify calling take directly
  // would deadlock.
  if (notify) notify();
}

std::vector<RunSample> DisplayQueue::take() {
  std::vector<RunSample> batch;
  std::lock_guard<std::mutex> lock(mutex_);
  batch.swap(ready_);
  // Cleared under the same lock as the swap, so the next non-empty post notifies again.
  notified_ = false;
  return batch;
}
