// Where the main window goes at start from what the settings file kept, and
// what a close writes back.
#include "app/window_geometry.h"

#include <gtest/gtest.h>

namespace {

const WindowState FIRST{10, 30, 640, 600, false, 500, 2};
const std::vector<ScreenBox> ONE_SCREEN{{0, 0, 1600, 1200}};
// A laptop screen and a larger one to its right, set lower.
const std::vector<ScreenBox> TWO_SCREENS{{0, 0, 1366, 768}, {1366, -200, 2560, 1440}};

SavedWindow saved(std::initializer_list<std::pair<const char*, int>> keys) {
  SavedWindow s;
  for (const auto& [key, value] : keys) takeWindowKey(s, key, value);
  return s;
}

TEST(WindowGeometry, FirstStartWithoutKeys) {
  const WindowState placed = placeWindow({}, FIRST, ONE_SCREEN);
  EXPECT_EQ(placed.x, 10);
  EXPECT_EQ(placed.y, 30);
  EXPECT_EQ(placed.width, 640);
  EXPECT_EQ(placed.height, 600);
  EXPECT_FALSE(placed.maximized);
  EXPECT_EQ(placed.divider, 500);
  EXPECT_EQ(placed.page, 2);
}

TEST(WindowGeometry, SavedPlaceOnlyWhereTheWindowCanBeReached) {
  const struct {
    const char* name;
    int x, y;
    const std::vector<ScreenBox>& screens;
    bool used;
  } cases[] = {
      {"on the screen", 300, 200, ONE_SCREEN, true},
      {"partly off to the right", 1500, 100, ONE_SCREEN, true},
      {"partly off to the left", -500, 100, ONE_SCREEN, true},
      {"off to the right", 1600, 100, ONE_SCREEN, false},
      {"too little left to grab", 1550, 100, ONE_SCREEN, false},
      {"title bar above the screen", 100, -10, ONE_SCREEN, false},
      {"below the screen", 100, 1180, ONE_SCREEN, false},
      {"far away", 100000, 100000, ONE_SCREEN, false},
      {"near the limits of int", 2147483000, 2147483000, ONE_SCREEN, false},
      {"on a second screen that is gone", 2000, 100, ONE_SCREEN, false},
      {"on the second screen", 2000, 100, TWO_SCREENS, true},
      {"above the first, on the second", 1400, -150, TWO_SCREENS, true},
      {"above the first only", 100, -150, TWO_SCREENS, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const WindowState placed = placeWindow(
        saved({{"windowx", c.x}, {"windowy", c.y}, {"windowwidth", 800}, {"windowheight", 500}}),
        FIRST, c.screens);
    EXPECT_EQ(placed.x, c.used ? c.x : FIRST.x);
    EXPECT_EQ(placed.y, c.used ? c.y : FIRST.y);
    // The size is kept either way.
    EXPECT_EQ(placed.width, 800);
    EXPECT_EQ(placed.height, 500);
  }
}

TEST(WindowGeometry, SavedValuesOutOfRangeAreNotTaken) {
  const WindowState placed = placeWindow(saved({{"windowwidth", 50},
                                                {"windowheight", -3},
                                                {"windowmaximized", 7},
                                                {"windowdivider", 999},
                                                {"windowpage", 3},
                                                {"somethingelse", 1}}),
                                         FIRST, ONE_SCREEN);
  EXPECT_EQ(placed.width, 640);
  EXPECT_EQ(placed.height, 600);
  EXPECT_FALSE(placed.maximized);
  EXPECT_EQ(placed.divider, 500);
  EXPECT_EQ(placed.page, 2);
  // A size larger than every screen is cut to the largest.
  const WindowState big =
      placeWindow(saved({{"windowwidth", 5000}, {"windowheight", 3000}}), FIRST, TWO_SCREENS);
  EXPECT_EQ(big.width, 2560);
  EXPECT_EQ(big.height, 1440);
  const WindowState kept =
      placeWindow(saved({{"windowmaximized", 1}, {"windowdivider", 300}, {"windowpage", 0}}), FIRST,
                  ONE_SCREEN);
  EXPECT_TRUE(kept.maximized);
  EXPECT_EQ(kept.divider, 300);
  EXPECT_EQ(kept.page, 0);
}

TEST(WindowGeometry, CloseWritesWhatChanged) {
  using Keys = std::vector<std::pair<std::string, int>>;
  // Untouched at first start: nothing to write (and no file is made).
  EXPECT_EQ(changedWindowKeys({}, FIRST, FIRST), Keys{});
  WindowState now = FIRST;
  now.x = 100;
  now.width = 900;
  now.divider = 501;  // rounding only
  now.page = 0;
  EXPECT_EQ(changedWindowKeys({}, FIRST, now),
            (Keys{{"windowx", 100}, {"windowwidth", 900}, {"windowpage", 0}}));
  // Against the file's values: back to the first start's values is a change
  // too, and a place the file held but could not be used is written over.
  const SavedWindow file =
      saved({{"windowx", 5000}, {"windowy", 5000}, {"windowwidth", 900}, {"windowdivider", 300}});
  now = FIRST;
  now.width = 900;
  now.divider = 320;
  EXPECT_EQ(changedWindowKeys(file, FIRST, now),
            (Keys{{"windowx", 10}, {"windowy", 30}, {"windowdivider", 320}}));
  now.maximized = true;
  now.divider = 2000;  // never written out of range
  EXPECT_EQ(
      changedWindowKeys(file, FIRST, now),
      (Keys{{"windowx", 10}, {"windowy", 30}, {"windowmaximized", 1}, {"windowdivider", 950}}));
}

}  // namespace
