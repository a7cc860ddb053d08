// The stand-in program language of the simulated generator: parsing a
// received program text into timed steps, and running those steps against a
// monotonic clock with pause, hold and skip.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace vornsim {

// State bits of the status reply.
constexpr uint8_t kStateStopped = 0x01;
constexpr uint8_t kStateSyntaxError = 0x02;
constexpr uint8_t kStatePaused = 0x04;
constexpr uint8_t kStateHold = 0x08;
constexpr uint8_t kStateProgPause = 0x10;
constexpr uint8_t kStateGrs = 0x20;
constexpr uint8_t kStateFastFreq = 0x40;

struct ChannelOutput {
  bool on = false;
  double hz = 0.0;
  double duty = 50.0;
};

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

// What the status reply reports at one moment.
struct RunStatus {
  uint32_t totalTime = 0;
  uint32_t remainingTime = 0;
  uint16_t line = 0;
  uint8_t flags = kStateStopped;
  ChannelOutput a, b, c, d, e, f;
};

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
