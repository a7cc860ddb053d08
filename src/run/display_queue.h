// How what the poll cycle learns reaches the thread that draws: the cycle
// hands each sample (a reply, a failed poll, a Stop) to a StatusSink; the
// DisplayQueue collects one cycle's samples and hands the batch over, and the
// GUI thread takes every batch, in the order handed over, for the record of
// the run and its views (see RunScreen). No toolkit code here.
#pragma once

#include <functional>
#include <mutex>
#include <vector>

#include "run/run_record.h"

// Where the poll cycle hands over what it found.
struct StatusSink {
  virtual ~StatusSink() = default;
  // What one poll of a monitored run found, or what a Stop did. Handed over
  // on every poll.
  virtual void recordSample(const RunSample& sample) = 0;
  // The end of a cycle's samples: hands them over.
  virtual void post() {}
};

// A sink that shows nothing. A command that shows no status uses it as it
// is; one that only reports the samples overrides recordSample.
struct SilentStatusSink : StatusSink {
  void recordSample(const RunSample&) override {}
};

class DisplayQueue : public StatusSink {
 public:
  // notify is called (on the poller thread) when a batch is handed over and
  // none is waiting yet; it must make the GUI thread call take() soon.
  explicit DisplayQueue(std::function<void()> notify = {});

  void recordSample(const RunSample& sample) override;
  void post() override;

  // GUI thread: every handed-over sample, in order.
  std::vector<RunSample> take();

  void setNotify(std::function<void()> notify);

 private:
  std::vector<RunSample> open_;  // the cycle's samples (poller thread only)
  std::mutex mutex_;
  std::vector<RunSample> ready_;
  bool notified_ = false;
  std::function<void()> notify_;
};
