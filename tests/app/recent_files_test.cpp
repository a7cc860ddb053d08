// The list of recent program files and its menu labels.
#include "app/recent_files.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Checks the order, limit and clean-up of the recent files list, and the settings keys and menu
// labels made for it. Paths enter one at a time through add, which puts the newest first, or all
// at once through assign, which keeps the given order. Both drop repeats and empty paths and hold
// at most eight.
TEST(RecentFiles, NewestFirstWithoutRepeatsAndAtMostEight) {
  RecentFiles recent;
  // Ten paths go in, so /p/1.frq and /p/2.frq fall off the end.
  for (int i = 1; i <= 10; ++i) recent.add("/p/" + std::to_string(i) + ".frq");
  ASSERT_EQ(recent.paths().size(), 8u);
  EXPECT_EQ(recent.paths().front(), "/p/10.frq");
  EXPECT_EQ(recent.paths().back(), "/p/3.frq");
  // Opened again: up to the top, not listed twice.
  recent.add("/p/5.frq");
  ASSERT_EQ(recent.paths().size(), 8u);
  EXPECT_EQ(recent.paths()[0], "/p/5.frq");
  EXPECT_EQ(recent.paths()[1], "/p/10.frq");
  EXPECT_EQ(std::count(recent.paths().begin(), recent.paths().end(), "/p/5.frq"), 1);
  recent.add("");
  EXPECT_EQ(recent.paths()[0], "/p/5.frq");

  // The result tells whether the path was listed, so a second removal returns false.
  EXPECT_TRUE(recent.remove("/p/10.frq"));
  EXPECT_FALSE(recent.remove("/p/10.frq"));
  EXPECT_EQ(recent.paths().size(), 7u);
  EXPECT_EQ(recent.paths()[1], "/p/9.frq");
}

TEST(RecentFiles, FromTheSettingsKeys) {
  // Indexes count from 0, while keys and menu numbers count from 1.
  EXPECT_EQ(RecentFiles::key(0), "recentfile1");
  EXPECT_EQ(RecentFiles::key(7), "recentfile8");
  RecentFiles recent;
  // A hand-edited file: gaps and repeats are skipped.
  recent.assign({"/a.frq", "", "/b.frq", "/a.frq", "/c.frq", "", "", ""});
  EXPECT_EQ(recent.paths(), (std::vector<std::string>{"/a.frq", "/b.frq", "/c.frq"}));
  std::vector<std::string> many;
  for (int i = 0; i < 12; ++i) many.push_back("/" + std::to_string(i));
  recent.assign(many);
  EXPECT_EQ(recent.paths().size(), RecentFiles::CAPACITY);
}

TEST(RecentFiles, LabelsShowThePathAsItIs) {
  EXPECT_EQ(recentFileLabel(0, "/home/u/a.frq"), "&1 /home/u/a.frq");
  // A single "&" would mark a mnemonic in the menu, so one in the path is doubled.
  EXPECT_EQ(recentFileLabel(7, "/x/Tom & Jerry.frq"), "&8 /x/Tom && Jerry.frq");
  // A tab would start an accelerator.
  EXPECT_EQ(recentFileLabel(1, "/x/a\tAlt-X.frq"), "&2 /x/a Alt-X.frq");
  // The "e" is written as \x65 because a plain "e" after \xA9 would be read as another hex digit
  // of that escape.
  EXPECT_EQ(recentFileLabel(2, "/Mus\xC3\xA9\x65/\xE2\x82\xAC.frq"),
            "&3 /Mus\xC3\xA9\x65/\xE2\x82\xAC.frq");
}

}  // namespace
