// The stand-in program language of the simulated generator: parsing a
// received program text into timed steps, and running those steps against a
// monotonic clock with pause, hold and skip.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "sim/run_status.h"

namespace vornsim {

enum class StepKind { Tone, Sweep, Pause };

// One timed line with the outputs that are in force while it runs.
struct Step {
  int line = 0;
  StepKind kind = StepKind::Tone;
  double seconds = 0.0;
  double sweepTo = 0.0;  // Sweep: row A goes from a.hz to this
  bool grs = false;
  ChannelOutput a, b, c, d, e, f;
};

struct Program {
  std::vector<Step> steps;
  int errorLine = 0;      // 0: no syntax error
  std::string errorText;  // "unknown word '...'" and the like
  double totalSeconds = 0.0;
};

// Parses the text up to its first NUL byte (or the end).
Program parseProgram(const std::vector<uint8_t>& payload);

class ProgramRun {
 public:
  using Clock = std::chrono::steady_clock;

  void start(Program program, double timeScale, Clock::time_point now);
  void stop(Clock::time_point now);
  void togglePause(Clock::time_point now);
  void toggleHold(Clock::time_point now);
  void skip(Clock::time_point now);  // on to the next timed line

  bool running(Clock::time_point now) const;
  RunStatus status(Clock::time_point now) const;
  const std::string& syntaxErrorText() const { return errorText_; }

 private:
  double progress(Clock::time_point now) const;  // program seconds done
  void settle(Clock::time_point now);            // folds the clock into base_
  size_t stepAt(double seconds) const;           // index of the step running at that point

  Program program_;
  bool started_ = false;
  bool stopped_ = true;
  bool paused_ = false;
  bool held_ = false;
  double scale_ = 1.0;
  double base_ = 0.0;  // program seconds done up to since_
  Clock::time_point since_{};
  std::string errorText_;
  bool syntaxError_ = false;
};

}  // namespace vornsim
