// The run status display: column rules, cuts, and which changes reach the
// window.
#include "run/status_display.h"

#include <gtest/gtest.h>

#include <string>

#include "recording_controls.h"

namespace {

struct StatusDisplayTest : ::testing::Test {
  void SetUp() override { display.attachControls(&controls); }
  StatusDisplay display;
  RecordingControls controls;
};

TEST_F(StatusDisplayTest, AttachingShowsNothing) {
  EXPECT_TRUE(controls.log.empty());
  EXPECT_EQ(display.maxErrorLength, 255u);
  EXPECT_EQ(display.rowTexts[3], "D        ");
}

TEST_F(StatusDisplayTest, RowColumns) {
  struct Case {
    int row;
    const char* frequency;
    const char* duty;  // nullptr: no setDuty
    const char* shown;
  } cases[] = {
      {0, "1000.000", "50.0", "A    1000.000        50.0"},
      {2, "123456789012345", nullptr, "C    123456789012"},  // 12 characters for C to F
      {1, "12345678901234567890", "7.5",
       "B    1234567890123456"  // duty stands in columns 21 on
       "7.5"},
      {5, "", "100.0", "F                    100."},  // 4 characters of duty
      {4, "55.000", "50.0", "E    55.000"},           // no duty for rows C, D and E
  };
  for (const auto& c : cases) {
    display.setFrequency(c.row, c.frequency);
    if (c.duty) display.setDuty(c.row, c.duty);
    EXPECT_EQ(controls.labels[DisplayLabel(int(DisplayLabel::RowA) + c.row)], c.shown) << c.row;
  }
  // A 32-character cut for rows A and B, before any duty.
  display.setFrequency(0, std::string(40, '9'));
  EXPECT_EQ(controls.labels[DisplayLabel::RowA], "A    " + std::string(32, '9'));
}

TEST_F(StatusDisplayTest, TimesAndStatus) {
  display.setTimes("1h2m5s", "0h30m0s");
  EXPECT_EQ(controls.labels[DisplayLabel::Time],
            "Time       total: 1h2m5s           remaining: 0h30m0s");
  display.setTimes("1234567890123456", "abcdefghijklmnop");
  EXPECT_EQ(controls.labels[DisplayLabel::Time],
            "Time       total: 123456789012     remaining: abcdefghijkl");

  controls.log.clear();
  display.setStatus("Paused");
  display.setStatus("Paused");
  display.setStatus("Hold");
  display.setStatus("Hol");
  display.setStatus(std::string(70, 's'));
  ASSERT_EQ(controls.log.size(), 4u);  // the repeated "Paused" is not set again
  EXPECT_EQ(controls.labels[DisplayLabel::State], "Status          : " + std::string(60, 's'));
}

TEST_F(StatusDisplayTest, ErrorsCutAndBringTheirPageToTheFront) {
  const std::string long300(300, 'e');
  display.setError(&long300);
  EXPECT_EQ(controls.labels[DisplayLabel::Error], std::string(255, 'e'));
  EXPECT_EQ(controls.page, 1);
  controls.page = 0;
  display.setError(nullptr);
  EXPECT_EQ(controls.labels[DisplayLabel::Error], " ");
  EXPECT_EQ(controls.page, 0);
}

TEST_F(StatusDisplayTest, ClearAllWorksOnceUntilTheNextWrite) {
  display.setFrequency(0, "1.000");
  display.clearAll();
  EXPECT_EQ(controls.labels[DisplayLabel::RowA], "A" + std::string(22, ' '));
  EXPECT_EQ(controls.labels[DisplayLabel::RowF], "F" + std::string(22, ' '));
  EXPECT_EQ(controls.labels[DisplayLabel::RowC], "C" + std::string(6, ' '));
  EXPECT_EQ(controls.labels[DisplayLabel::Time],
            "Time       total:" + std::string(18, ' ') + "remaining:   ");
  EXPECT_EQ(controls.labels[DisplayLabel::Error], " ");
  EXPECT_EQ(display.isCleared, 1);
  const auto changes = controls.log.size();
  display.clearAll();
  EXPECT_EQ(controls.log.size(), changes);
  display.setDuty(3, "1");  // a row without duty changes nothing at all
  display.clearAll();
  EXPECT_EQ(controls.log.size(), changes);
  display.setStatus("x");
  display.clearAll();
  EXPECT_GT(controls.log.size(), changes + 1);
}

TEST_F(StatusDisplayTest, ShowLineTouchesTheEditorOnlyWhenNeeded) {
  display.showLine(0, 0);  // nothing selected, nothing to select
  EXPECT_TRUE(controls.log.empty());
  display.showLine(4, 9);
  display.showLine(0, 0);  // deselects once
  display.showLine(0, 0);
  EXPECT_EQ(controls.log, (std::vector<std::string>{"select 4 9", "select 0 0"}));
  display.showLine(4, 9);
  display.clearAll();  // forgets the selection
  controls.log.clear();
  display.showLine(0, 0);
  EXPECT_TRUE(controls.log.empty());
}

TEST_F(StatusDisplayTest, EndRun) {
  display.endRun(1);
  display.endRun(0);
  EXPECT_EQ(controls.log, (std::vector<std::string>{"select 0 0", "editable", "read-only"}));
}

TEST(FormatDuration, Values) {
  EXPECT_EQ(formatDuration(3725), "1h2m5s");
  EXPECT_EQ(formatDuration(0), "0h0m0s");
  EXPECT_EQ(formatDuration(86399), "23h59m59s");
  EXPECT_EQ(formatDuration(4294967295u), "1193046h28m15s");
}

}  // namespace
