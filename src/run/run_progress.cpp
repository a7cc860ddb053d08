// Progress of a monitored run.
#include "run/run_progress.h"

RunProgress progressOf(std::uint32_t totalSeconds, std::uint32_t remainingSeconds) {
  RunProgress progress;
  // Leaving here also keeps the division below from dividing by zero.
  if (totalSeconds == 0) {
    progress.kind = RunProgress::Kind::NoEstimate;
    progress.text = "no estimate";
    return progress;
  }
  progress.kind = RunProgress::Kind::Estimate;
  // The comparison comes first because an unsigned subtraction would wrap. The 64-bit type leaves
  // room for the multiplication by 1000: 300 s in total with 1 s left gives 299000 / 300 = 996,
  // shown as "99 %".
  const std::uint64_t elapsed =
      remainingSeconds >= totalSeconds ? 0 : totalSeconds - remainingSeconds;
  // Whole per mille, rounded down: a run shows 100 % only when nothing remains.
  progress.permille = static_cast<int>(elapsed * 1000 / totalSeconds);
  progress.text = std::to_string(progress.permille / 10) + " %";
  return progress;
}

RunProgress stoppedProgress() {
  RunProgress progress;
  progress.kind = RunProgress::Kind::Stopped;
  return progress;
}

RunProgress finishedProgress() {
  RunProgress progress;
  progress.kind = RunProgress::Kind::Finished;
  progress.permille = 1000;
  progress.text = "100 %";
  return progress;
}
