// Failed polls in a row: when they amount to an outage the user must hear
// of, and its text.
#include "run/outage.h"

#include <gtest/gtest.h>

#include <ctime>
#include <vector>

namespace {

using Steady = std::chrono::steady_clock;
using Wall = std::chrono::system_clock;
using std::chrono::milliseconds;

// A streak of failures counts as an outage if the generator was gone, however briefly, or if at
// least 2000 ms pass from the first failure to the next answer.
TEST(OutageWatch, GlitchesAreNoOutagesAGoneGeneratorOrALongSilenceIs) {
  const Steady::time_point t0{};
  const Wall::time_point w0{};
  struct Case {
    const char* name;
    std::vector<std::pair<int, bool>> failures;  // milliseconds after t0, gone
    int answeredAt;
    bool outage;
  };
  // The second and third cases differ by one millisecond, which pins the bound as inclusive. Time
  // runs from the first failure: counted from the last one at 1500 ms, the third case would be
  // only 500 ms long.
  const Case cases[] = {
      {"one late reply", {{0, false}}, 300, false},
      {"silent for just under the bound", {{0, false}, {750, false}, {1500, false}}, 1999, false},
      {"silent for the bound", {{0, false}, {750, false}, {1500, false}}, 2000, true},
      {"gone once, briefly", {{0, false}, {250, true}}, 500, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OutageWatch watch;
    EXPECT_FALSE(watch.answered(t0, w0));  // nothing failed yet
    for (const auto& [ms, gone] : c.failures) {
      watch.failed(t0 + milliseconds(ms), w0 + milliseconds(ms), gone);
      EXPECT_TRUE(watch.failing());
      // Later failures must not move the start of the streak, here the failure at 0 ms.
      EXPECT_EQ(watch.failingSince(), t0);
      EXPECT_EQ(watch.gone(), gone);
    }
    const auto outage =
        watch.answered(t0 + milliseconds(c.answeredAt), w0 + milliseconds(c.answeredAt));
    EXPECT_EQ(outage.has_value(), c.outage);
    if (outage) {
      // The outage is reported in wall clock time, from the first failure and not from the one
      // that found the generator gone.
      EXPECT_EQ(outage->lostAt, w0);
      EXPECT_EQ(outage->backAt, w0 + milliseconds(c.answeredAt));
    }
    EXPECT_FALSE(watch.failing());
    EXPECT_FALSE(watch.answered(t0 + milliseconds(5000), w0));  // told once
  }
}

TEST(OutageWatch, Text) {
  std::tm parts{};
  parts.tm_year = 126;
  parts.tm_mon = 11;
  parts.tm_mday = 13;
  parts.tm_hour = 12;
  parts.tm_min = 3;
  parts.tm_sec = 7;
  // Lets mktime work out daylight saving itself. It reads the parts as local time, so the text has
  // to give local time too: 12 s after 12:03:07 is 12:03:19.
  parts.tm_isdst = -1;
  const Wall::time_point lost = Wall::from_time_t(std::mktime(&parts));
  EXPECT_EQ(outageText({lost, lost + std::chrono::seconds(12)}),
            "The generator was lost at 12:03:07 and answered again at 12:03:19; what it ran "
            "meanwhile is not known.");
}

}  // namespace
