// What a monitored run produced: the poll cycle hands over one sample per
// poll (the decoded reply's values, times and state bits, or the failure),
// and the record of the run keeps every sample that shows something new,
// from the run's first reply until a sample ends the run. The window's plot
// and run log and vornctl's status lines are fed from these samples; none of
// them reads a label back. A new run is a new record, however alike the two
// look. No toolkit code here.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>

#include "common/text_file.h"  // latin1ToUtf8, for the generator's texts
#include "run/generator_state.h"
#include "run/outage.h"
#include "run/run_progress.h"

// A channel row after a poll, as the generator sent it: its frequency and
// duty texts (empty: the row shows nothing).
struct SampleRow {
  char frequency[14] = {};  // rows D and E carry 13 characters
  char duty[6] = {};        // row F's duty reads up to "100.0"

  void set(const std::string& frequencyText, const std::string& dutyText);
  bool operator==(const SampleRow& other) const;
};

struct RunSample {
  using Steady = std::chrono::steady_clock;
  using Wall = std::chrono::system_clock;

  enum class Kind : std::uint8_t {
    Reply,       // a plausible status reply
    Failed,      // no plausible reply; note holds why
    Stopped,     // Stop ended the run and the stop sequence went out
    StopFailed,  // Stop ended the run; the stop sequence could not go out (note: why)
  };
  // Why a reply that reports the generator stopped ended the run (see
  // endOfReply).
  enum class End : std::uint8_t {
    Finished,     // the program ran to its end (or a syntax error stopped it)
    AfterOutage,  // seen by the answer that ended an outage: what ran meanwhile is not known
    NotByVorn,  // time remained, or it stood still: stopped on the generator or by another program
  };

  unsigned run = 0;  // the monitored run it belongs to
  Kind kind = Kind::Reply;
  std::uint8_t flags = 0;  // Reply: the state bits
  bool gone = false;       // Failed: the generator was gone (node missing, line hung up)
  std::uint16_t line = 0;  // Reply: the line the generator reports
  std::uint32_t totalSeconds = 0;
  std::uint32_t remainingSeconds = 0;
  Steady::time_point at;
  Wall::time_point wallTime;
  // Reply: the rows A to F with their values, only while the state shows
  // values (not stopped, paused or in a programmed pause).
  SampleRow rows[6];
  // Failed, StopFailed: the failure text (StopFailed: may be empty). A reply with a syntax error:
  // the error's description (Latin-1), empty when its record could not be read.
  std::string note;
  // Reply: the outage this answer ended.
  std::optional<Outage> outageEnded;
  // A reply that reports the generator stopped: why the run ended.
  End end = End::Finished;
  // Reply: it differs from the reply before it in more than its times (the
  // first reply of a run does, and so does the first after a state that
  // cleared the page or a failed poll).
  bool changed = false;
  // Reply: the generator sent rows D to F (the extended fields); without them
  // those rows keep what they showed.
  bool extendedRows = false;
  // A reply with a syntax error: what became of the error's record.
  enum class ErrorRecord : std::uint8_t {
    None,        // no syntax error
    NotFetched,  // the node did not open: nothing is shown this time
    Unread,      // the record did not arrive whole
    Read,        // note holds its description
  };
  ErrorRecord errorRecord = ErrorRecord::None;
  // Failed, Stopped, StopFailed: what the device link found of the generator
  // (not found, in use, not answering, stopped; with the reason a generator
  // on the network was not reached). Unknown when it tells nothing new.
  GeneratorState link;
  // Stopped, StopFailed: what the Stop ended.
  enum class StopOf : std::uint8_t { Nothing, MonitoredRun, StandAloneRun };
  StopOf stopOf = StopOf::MonitoredRun;

  // The state shows values and times (a reply, not stopped, paused or in a
  // programmed pause).
  bool showsValues() const;
  // The run is over after this sample.
  bool endsRun() const;
  // The status line's text after this poll ("Running  line 2", "Paused", a
  // failure text...), as the window shows it (Latin-1).
  std::string statusText() const;
  // Row 0 to 5's frequency in hertz and duty in percent, when it shows a
  // number (at least 0).
  std::optional<double> hertz(int row) const;
  std::optional<double> dutyPercent(int row) const;
  // Shows the same as other, the times and the moment aside.
  bool showsSameAs(const RunSample& other) const;
};

// Why a stopped reply ended the run, from the reply of this run before it
// (none: nothing was known yet). An end seen by the answer that ended an
// outage came after the outage; one after a hold or a pause, while the time
// stood still, or while more time remained than passed since the reply
// before (the generator's seconds are whole: one more is allowed), was not
// the program's end. Without an estimate the generator's word is taken.
RunSample::End endOfReply(const RunSample& ending, const RunSample* before);

// The Hold rule, the one of every view: a reply that reports Hold shows the
// rows and times the sample before it showed (shown: that sample).
void holdValues(RunSample& hold, const RunSample& shown);

// How far the bar shows a run that this sample ends: full only when the
// program ran to its end; otherwise it keeps where the run was.
RunProgress progressAtEnd(const RunSample& ending);

class RunRecord {
 public:
  using Steady = RunSample::Steady;
  using Wall = RunSample::Wall;

  RunRecord(unsigned run, Steady::time_point startedAt, Wall::time_point wallStart);

  unsigned run() const { return run_; }
  // Takes a sample of this run while it is open (false otherwise). It is kept
  // when it is the first or shows something new; every sample moves lastAt
  // on, and one that ends the run closes the record.
  bool add(const RunSample& sample);
  const std::deque<RunSample>& samples() const { return samples_; }
  bool closed() const { return closed_; }
  Steady::time_point startedAt() const { return startedAt_; }
  Wall::time_point wallStart() const { return wallStart_; }
  // The last poll taken, or the run's end once closed.
  Steady::time_point lastAt() const { return lastAt_; }
  double secondsAt(Steady::time_point when) const;

 private:
  unsigned run_;
  Steady::time_point startedAt_;
  Wall::time_point wallStart_;
  Steady::time_point lastAt_;
  bool closed_ = false;
  // A deque: an hour of samples never moves or doubles in one block.
  std::deque<RunSample> samples_;
};
