// How far a monitored run has got, from the two times of the status reply:
// elapsed (total less remaining) of the total, or no estimate when the
// generator gives none. No toolkit code here.
#pragma once

#include <cstdint>
#include <string>

struct RunProgress {
  enum class Kind { Reset, Estimate, NoEstimate, Stopped, Finished };
  Kind kind = Kind::Reset;
  int permille = 0;  // Estimate: elapsed of total, 0 to 1000; Finished: 1000
  std::string text;  // "42 %", "no estimate", "100 %" when finished, empty for Reset and Stopped

  bool operator==(const RunProgress& other) const {
    return kind == other.kind && permille == other.permille && text == other.text;
  }
};

// Both times 0 mean no estimate; so does a total of 0 with time remaining,
// which no run can have. More remaining than total counts as nothing done.
RunProgress progressOf(std::uint32_t totalSeconds, std::uint32_t remainingSeconds);

// The generator stopped before the program ran through (a syntax error): an
// estimate keeps how far the run got; no estimate leaves an empty bar.
RunProgress stoppedProgress();

// The program ran to its end: a full bar, "100 %", with or without an estimate.
RunProgress finishedProgress();
