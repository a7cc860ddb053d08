// The GRS hit list: one copy of each hit, its capacity, and the program text
// made from it.
#include "run/grs_hits.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// Two hits are equal only when all four texts match, so a change in duty B alone makes a second
// entry. Clearing also forgets what was seen: the same hit counts as new afterwards.
TEST(GrsHits, EqualHitsAreKeptOnce) {
  auto list = std::make_unique<GrsHitList>();
  addHit(makeGrsHit("1000.000", "50.0", "2500.000", "25.0"), *list);
  addHit(makeGrsHit("1000.000", "50.0", "2500.000", "25.0"), *list);
  EXPECT_EQ(list->hitCount, 1);
  addHit(makeGrsHit("1000.000", "50.0", "2500.000", "25.1"), *list);  // duty B differs
  EXPECT_EQ(list->hitCount, 2);
  clearHits(*list);
  EXPECT_EQ(list->hitCount, 0);
  addHit(makeGrsHit("1000.000", "50.0", "2500.000", "25.0"), *list);
  EXPECT_EQ(list->hitCount, 1);
}

TEST(GrsHits, FullListDropsFurtherHits) {
  auto list = std::make_unique<GrsHitList>();
  // Runs 1001 times with texts "0" to "1000", all different so that none is dropped as a
  // duplicate. The last one meets a full list and must not overwrite the entry "999" at index 999.
  for (int i = 0; i <= 1000; ++i) addHit(makeGrsHit(std::to_string(i).c_str(), "", "", ""), *list);
  EXPECT_EQ(list->hitCount, 1000);
  EXPECT_STREQ(list->hits[999].freqA, "999");
}

TEST(GrsHits, FieldsAreReadWithinTheirSize) {
  // Fields as they stand in a status record: not NUL-terminated.
  const char freq[] = "123456789012XYZ";
  // Longer than its field, as freq is: a duty is cut after 4 characters and a frequency after 12,
  // so "777" and "XYZ" must not show up in the hit.
  const char duty[] = "50.0777";
  const GrsHit hit = makeGrsHit(freq, duty, freq, duty);
  EXPECT_STREQ(hit.freqA, "123456789012");
  EXPECT_STREQ(hit.dutyA, "50.0");
  EXPECT_STREQ(hit.freqB, "123456789012");
  EXPECT_STREQ(hit.dutyB, "50.0");
}

TEST(GrsHits, ProgramText) {
  auto list = std::make_unique<GrsHitList>();
  addHit(makeGrsHit("1000.000", "50.0", "2500.000", "25.0"), *list);
  addHit(makeGrsHit("", "", "10.000", "75.0"), *list);
  addHit(makeGrsHit("1000.000", "50.0", "", ""), *list);
  // With both rows set, B becomes the backfreq line of A's program. A hit with row B alone needs
  // "program b" first, and one with row A alone gets neither line.
  EXPECT_EQ(grsHitsText(*list),
            "backfreq b 2500.000 25.0\nduty 50.0\n1000.000\n\n"
            "program b\nduty 75.0\n10.000\n\n"
            "duty 50.0\n1000.000\n\n");
}

}  // namespace
