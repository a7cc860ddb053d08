// The hand-over of display operations from the poller to the GUI thread.
#include "run/display_queue.h"

#include <utility>

DisplayQueue::DisplayQueue(std::function<void()> notify) : notify_(std::move(notify)) {}

void DisplayQueue::setNotify(std::function<void()> notify) {
  std::lock_guard<std::mutex> lock(mutex_);
  notify_ = std::move(notify);
}

void DisplayQueue::add(Operation operation) {
  open_.push_back(std::move(operation));
}

void DisplayQueue::setFrequency(int row, const std::string& text) {
  add([row, text](StatusDisplay& d, DisplayControls&) { d.setFrequency(row, text); });
}

void DisplayQueue::setDuty(int row, const std::string& text) {
  add([row, text](StatusDisplay& d, DisplayControls&) { d.setDuty(row, text); });
}

void DisplayQueue::setTimes(const std::string& total, const std::string& remaining) {
  add([total, remaining](StatusDisplay& d, DisplayControls&) { d.setTimes(total, remaining); });
}

void DisplayQueue::setStatus(const std::string& text) {
  add([text](StatusDisplay& d, DisplayControls&) { d.setStatus(text); });
}

void DisplayQueue::setError(const std::string* text) {
  if (text) {
    add([copy = *text](StatusDisplay& d, DisplayControls&) { d.setError(&copy); });
  } else {
    add([](StatusDisplay& d, DisplayControls&) { d.setError(nullptr); });
  }
}

void DisplayQueue::clearAll() {
  add([](StatusDisplay& d, DisplayControls&) { d.clearAll(); });
}

void DisplayQueue::showLine(long from, long to) {
  add([from, to](StatusDisplay& d, DisplayControls&) { d.showLine(from, to); });
}

void DisplayQueue::endRun(int editable) {
  add([editable](StatusDisplay& d, DisplayControls&) { d.endRun(editable); });
}

void DisplayQueue::setCleared(int value) {
  add([value](StatusDisplay& d, DisplayControls&) { d.isCleared = value; });
}

void DisplayQueue::placeCaret(long position) {
  add([position](StatusDisplay&, DisplayControls& c) { c.placeEditorCaret(position); });
}

void DisplayQueue::showGenerator(const GeneratorState& state) {
  add([state](StatusDisplay& d, DisplayControls& c) {
    c.showGenerator(state);
    if (!state.reason.empty()) d.setError(&state.reason);
  });
}

void DisplayQueue::showProgress(const RunProgress& progress) {
  add([progress](StatusDisplay&, DisplayControls& c) { c.showProgress(progress); });
}

void DisplayQueue::recordSample(const RunSample& sample) {
  add([sample](StatusDisplay&, DisplayControls& c) { c.recordSample(sample); });
}

void DisplayQueue::post() {
  if (open_.empty()) return;
  std::function<void()> notify;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    for (Operation& operation : open_) ready_.push_back(std::move(operation));
    if (!notified_) {
      notified_ = true;
      notify = notify_;
    }
  }
  open_.clear();
  if (notify) notify();
}

void DisplayQueue::apply(StatusDisplay& display, DisplayControls& caret) {
  std::vector<Operation> batch;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    batch.swap(ready_);
    notified_ = false;
  }
  for (Operation& operation : batch) operation(display, caret);
  if (!batch.empty()) caret.finishChanges();
}
