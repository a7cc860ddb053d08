// Failed polls in a row and the outages they make.
#include "run/outage.h"

#include "common/time_text.h"

constexpr std::chrono::milliseconds OutageWatch::LEAST_OUTAGE;

void OutageWatch::failed(Steady::time_point now, Wall::time_point wall, bool gone) {
  // Only the first failure in a row sets the start times; later ones just update the gone flags.
  if (!failing_) {
    failing_ = true;
    everGone_ = false;
    since_ = now;
    lostAt_ = wall;
  }
  everGone_ = everGone_ || gone;
  lastGone_ = gone;
}

std::optional<Outage> OutageWatch::answered(Steady::time_point now, Wall::time_point wall) {
  if (!failing_) return std::nullopt;
  failing_ = false;
  lastGone_ = false;
  // Measured on the steady clock, so setting the system time can't distort it. Silence of 1999 ms
  // is dropped, 2000 ms counts, and a single gone poll counts however short the failure was.
  if (!everGone_ && now - since_ < LEAST_OUTAGE) return std::nullopt;
  return Outage{lostAt_, wall};
}

std::string clockTime(std::chrono::system_clock::time_point when) {
  return timeText(when, "%H:%M:%S", TimeZone::Local);
}

std::string outageText(const Outage& outage) {
  return "The generator was lost at " + clockTime(outage.lostAt) + " and answered again at " +
         clockTime(outage.backAt) + "; what it ran meanwhile is not known.";
}
