// Outages of the generator during a monitored run: failed polls in a row,
// when they began, whether the generator was gone (its node missing, the
// line hung up) or only silent, and, when it answers again, whether the
// failures amounted to an outage the user must hear of: what the generator
// ran meanwhile is not known. No toolkit code here.
#pragma once

#include <chrono>
#include <optional>
#include <string>

struct Outage {
  std::chrono::system_clock::time_point lostAt;  // the first failed poll
  std::chrono::system_clock::time_point backAt;  // the first answer after it
};

class OutageWatch {
 public:
  using Steady = std::chrono::steady_clock;
  using Wall = std::chrono::system_clock;

  // Failures shorter than this, with the generator never gone, are glitches
  // (a late or garbled reply): polled again, not an outage.
  static constexpr std::chrono::milliseconds LEAST_OUTAGE{2000};

  // A new monitored run: nothing failed yet.
  void reset() { *this = OutageWatch(); }
  // A failed poll; gone: the generator's node was missing or the line hung up.
  void failed(Steady::time_point now, Wall::time_point wall, bool gone);
  // A plausible reply. The outage it ends, when the failures since the last
  // answer amounted to one.
  std::optional<Outage> answered(Steady::time_point now, Wall::time_point wall);

  bool failing() const { return failing_; }
  // Since when polls fail (meaningful while failing()).
  Steady::time_point failingSince() const { return since_; }
  // The last failed poll found the generator gone.
  bool gone() const { return lastGone_; }

 private:
  bool failing_ = false;
  bool everGone_ = false;
  bool lastGone_ = false;
  Steady::time_point since_{};
  Wall::time_point lostAt_{};
};

// "The generator was lost at 12:03:07 and answered again at 12:03:19; what it
// ran meanwhile is not known." (local time)
std::string outageText(const Outage& outage);

// Local time of day, "12:03:07".
std::string clockTime(std::chrono::system_clock::time_point when);
