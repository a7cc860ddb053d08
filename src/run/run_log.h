// The run log: every changed status of the current monitored run (the status
// line and the channel rows as the "Generator output" page shows them) with
// its time stamp, and its text as CSV so that a session can be documented.
// No toolkit code here.
#pragma once

#include <chrono>
#include <string>
#include <vector>

struct RunLogEntry {
  std::chrono::system_clock::time_point when;
  std::string status;   // the status line's text after "Status          : "
  std::string rows[6];  // rows A to F as shown, letter first
};

class RunLog {
 public:
  // A new monitored run: the log of the last one goes.
  void clear() { entries_.clear(); }
  // Adds an entry unless it shows the same as the last one.
  void add(const RunLogEntry& entry);
  const std::vector<RunLogEntry>& entries() const { return entries_; }

  // Header "time,status,A Hz,A duty %,B Hz,B duty %,C Hz,D Hz,E Hz,F Hz,F duty %",
  // then one line per entry; time in local time to the millisecond
  // ("2026-12-13 19:12:05.250"). Lines end in "\n".
  std::string csv() const;

 private:
  std::vector<RunLogEntry> entries_;
};

// A CSV field: quoted (with doubled quotes) when it holds a comma, a quote or
// a line end.
std::string csvField(const std::string& text);
