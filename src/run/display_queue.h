// How the poller thread's display operations reach the GUI thread: the
// poller issues them to a StatusSink; the DisplayQueue collects one cycle's
// operations, hands the batch over, and the GUI thread applies every batch
// to the StatusDisplay in the order issued. No toolkit code here.
#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "run/status_display.h"

// The display operations of the poll cycle.
struct StatusSink {
  virtual ~StatusSink() = default;
  virtual void setFrequency(int row, const std::string& text) = 0;
  virtual void setDuty(int row, const std::string& text) = 0;
  virtual void setTimes(const std::string& total, const std::string& remaining) = 0;
  virtual void setStatus(const std::string& text) = 0;
  virtual void setError(const std::string* text) = 0;
  virtual void clearAll() = 0;
  virtual void showLine(long from, long to) = 0;
  virtual void endRun(int editable) = 0;
  // The poller's own write of the display's isCleared.
  virtual void setCleared(int value) = 0;
  // Keyboard focus to the editor and its caret at position.
  virtual void placeCaret(long position) = 0;
  // What the cycle learnt of the generator, for the status bar.
  virtual void showGenerator(const GeneratorState&) {}
  // How far the run has got, from its times.
  virtual void showProgress(const RunProgress&) {}
  // What one poll of a monitored run found: the decoded reply's values,
  // times and state bits, or the failure. Handed over on every poll.
  virtual void recordSample(const RunSample&) {}
  // The end of a cycle's operations: hands them over.
  virtual void post() = 0;
};

// A sink with no display: the display operations do nothing. A command
// that shows no status uses it as it is; one that only reports the samples
// overrides recordSample.
struct SilentStatusSink : StatusSink {
  void setFrequency(int, const std::string&) override {}
  void setDuty(int, const std::string&) override {}
  void setTimes(const std::string&, const std::string&) override {}
  void setStatus(const std::string&) override {}
  void setError(const std::string*) override {}
  void clearAll() override {}
  void showLine(long, long) override {}
  void endRun(int) override {}
  void setCleared(int) override {}
  void placeCaret(long) override {}
  void post() override {}
};

class DisplayQueue : public StatusSink {
 public:
  // notify is called (on the poller thread) when a batch is handed over and
  // none is waiting yet; it must make the GUI thread call apply() soon.
  explicit DisplayQueue(std::function<void()> notify = {});

  void setFrequency(int row, const std::string& text) override;
  void setDuty(int row, const std::string& text) override;
  void setTimes(const std::string& total, const std::string& remaining) override;
  void setStatus(const std::string& text) override;
  void setError(const std::string* text) override;
  void clearAll() override;
  void showLine(long from, long to) override;
  void endRun(int editable) override;
  void setCleared(int value) override;
  void placeCaret(long position) override;
  void showGenerator(const GeneratorState& state) override;
  void showProgress(const RunProgress& progress) override;
  void recordSample(const RunSample& sample) override;
  void post() override;

  // GUI thread: applies every handed-over operation, in order. caret carries
  // out placeCaret (it is not an operation of the display record).
  void apply(StatusDisplay& display, DisplayControls& caret);

  void setNotify(std::function<void()> notify);

 private:
  using Operation = std::function<void(StatusDisplay&, DisplayControls&)>;
  void add(Operation operation);

  std::vector<Operation> open_;  // the cycle's operations (poller thread only)
  std::mutex mutex_;
  std::vector<Operation> ready_;
  bool notified_ = false;
  std::function<void()> notify_;
};
