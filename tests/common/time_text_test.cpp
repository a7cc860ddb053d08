// The one time-stamp formatter.
#include "common/time_text.h"

#include <gtest/gtest.h>

namespace {

// A fixed instant formatted in UTC pins the layout and the optional milliseconds.
TEST(TimeText, LayoutZoneAndMilliseconds) {
  using namespace std::chrono;
  const system_clock::time_point when = system_clock::from_time_t(1797272525) + milliseconds(250);
  EXPECT_EQ(timeText(when, "%Y-%m-%dT%H:%M:%S", TimeZone::Utc, true), "2026-12-14T18:22:05.250");
  // The extra 999 microseconds are cut off, not rounded up to .251.
  EXPECT_EQ(timeText(when + microseconds(999), "%H:%M:%S", TimeZone::Utc, true), "18:22:05.250");
  EXPECT_EQ(timeText(when, "%Y%m%d-%H%M%S", TimeZone::Utc), "20261214-182205");
}

}  // namespace
