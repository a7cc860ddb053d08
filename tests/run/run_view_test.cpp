// The rules of what a monitored run's views show, without a line or a
// window: runs of samples (replies of each state, failed polls, outages, the
// ends) drawn into a run status display, and what its labels, the status
// bar's state, the progress and the editor show afterwards; and the column
// rules that make each label's text.
#include "run/run_view.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "program/line_table.h"
#include "recording_controls.h"
#include "run/status_reply.h"

namespace {

using Clock = std::chrono::steady_clock;

RunSample reply(std::uint8_t flags, const char* freqA = "1000.000", const char* dutyA = "50.0",
                std::uint32_t total = 60, std::uint32_t remaining = 60) {
  RunSample sample;
  sample.run = 1;
  sample.flags = flags;
  sample.line = 2;
  sample.totalSeconds = total;
  sample.remainingSeconds = remaining;
  sample.changed = true;
  if (sample.showsValues() && !(flags & STATE_HOLD)) sample.rows[0].set(freqA, dutyA);
  return sample;
}

RunSample running() {
  return reply(0);
}

RunSample held(const RunSample& shown) {
  RunSample sample = reply(STATE_HOLD, "7.000", "10.0", 5, 5);
  holdValues(sample, shown);
  return sample;
}

RunSample stoppedReply(RunSample::End end) {
  RunSample sample = reply(STATE_STOPPED);
  sample.end = end;
  return sample;
}

RunSample failed(bool gone, const char* text) {
  RunSample sample;
  sample.run = 1;
  sample.kind = RunSample::Kind::Failed;
  sample.gone = gone;
  sample.note = text;
  sample.link.kind = gone ? GeneratorState::Kind::NotFound : GeneratorState::Kind::NoAnswer;
  return sample;
}

RunSample answeredAfterOutage() {
  RunSample sample = running();
  const auto now = std::chrono::system_clock::now();
  sample.outageEnded = Outage{now - std::chrono::seconds(5), now};
  return sample;
}

RunSample stop(bool sent, const char* text = "") {
  RunSample sample;
  sample.run = 1;
  sample.kind = sent ? RunSample::Kind::Stopped : RunSample::Kind::StopFailed;
  sample.note = text;
  sample.link.kind = sent ? GeneratorState::Kind::Stopped : GeneratorState::Kind::NotFound;
  return sample;
}

RunSample syntaxError() {
  RunSample sample = reply(STATE_STOPPED | STATE_SYNTAX_ERROR);
  sample.line = 3;
  sample.errorRecord = RunSample::ErrorRecord::Read;
  sample.note = "unknown word 'bogus'";
  return sample;
}

const std::string NONE = "(unchanged)";
const std::string BLANK_A = "A" + std::string(22, ' ');
const std::string BLANK_TIME = "Time       total:                  remaining:   ";
const std::string TIME_60 = "Time       total: 0h1m0s           remaining: 0h1m0s";
const std::string ROW_A = "A    1000.000        50.0";

struct Drawn {
  StatusDisplay display;
  RecordingControls controls;
  RunView view;
  const LineTable* lines;

  // lines: the index of the program run.
  explicit Drawn(const LineTable* programLines = nullptr) : lines(programLines) {
    display.attachControls(&controls);
  }
  void show(const RunSample& sample) {
    view = runView(sample, view, lines);
    drawRunView(view, display, controls);
  }
  std::string label(DisplayLabel which) {
    const auto found = controls.labels.find(which);
    return found == controls.labels.end() ? NONE : found->second;
  }
};

struct RunViewTest : ::testing::Test {
  void SetUp() override {
    ASSERT_TRUE(allocateLineTable(lines));
    // Line 2 runs from character 5 to its end at 9, line 3 from 10.
    buildLineTable(lines, "1000\n2000\nbogus\n");
  }
  LineTable lines;
};

TEST_F(RunViewTest, WhatEachViewShowsAfterARunOfSamples) {
  struct Case {
    const char* name;
    std::vector<RunSample> samples;
    std::string status;  // the status line after "Status          : "
    std::string rowA;
    std::string time;
    std::string generator;  // the status bar
    std::string progress;   // the last progress shown (empty: none)
    bool editable;          // the run ended: the editor takes input again
  };
  const RunSample first = running();
  const std::vector<Case> cases = {
      {"a reply", {first}, "Running  line 2", ROW_A, TIME_60, "Running line 2", "0 %", false},
      {"hold keeps the values", {first, held(first)}, "Hold", ROW_A, TIME_60, "Hold", "0 %", false},
      {"pause clears them",
       {first, reply(STATE_PAUSED)},
       "Paused",
       BLANK_A,
       BLANK_TIME,
       "Paused",
       "0 %",
       false},
      {"programmed pause",
       {first, reply(STATE_PROG_PAUSE)},
       "Prog Pause",
       BLANK_A,
       BLANK_TIME,
       "Prog Pause",
       "0 %",
       false},
      {"the program's end",
       {first, stoppedReply(RunSample::End::Finished)},
       "Stopped",
       BLANK_A,
       BLANK_TIME,
       "Stopped",
       "100 %",
       true},
      {"stopped elsewhere",
       {first, stoppedReply(RunSample::End::NotByVorn)},
       "Stopped (not by Vorn)",
       BLANK_A,
       BLANK_TIME,
       "Stopped",
       "stopped",
       true},
      {"a failed poll",
       {first, failed(false, "USB: Could not read all bytes")},
       "USB: Could not read all bytes",
       BLANK_A,
       BLANK_TIME,
       "No valid answer",
       "0 %",
       false},
      {"answered after an outage",
       {first, failed(true, "Cannot open device file"), answeredAfterOutage()},
       "Running  line 2",
       ROW_A,
       TIME_60,
       "Running line 2 after an outage",
       "0 %",
       false},
      {"Stop keeps the values",
       {first, stop(true)},
       "Stopped",
       ROW_A,
       TIME_60,
       "Stopped",
       "stopped",
       true},
      {"Stop not sent",
       {first, stop(false, "Cannot open device file")},
       "Stop not sent: Cannot open device file",
       ROW_A,
       TIME_60,
       "No generator found",
       "stopped",
       true},
      {"no estimate",
       {reply(0, "1000.000", "50.0", 0, 0)},
       "Running  line 2",
       ROW_A,
       "Time       total: no estimate      remaining: no estimate",
       "Running line 2",
       "no estimate",
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Drawn drawn{&lines};
    for (const RunSample& sample : c.samples) drawn.show(sample);
    EXPECT_EQ(drawn.label(DisplayLabel::State), "Status          : " + c.status);
    // The status line vornctl prints is the window's.
    EXPECT_EQ(drawn.view.statusShown, c.status);
    EXPECT_EQ(drawn.label(DisplayLabel::RowA), c.rowA);
    EXPECT_EQ(drawn.label(DisplayLabel::Time), c.time);
    ASSERT_FALSE(drawn.controls.states.empty());
    EXPECT_EQ(drawn.controls.states.back(), c.generator);
    ASSERT_FALSE(drawn.controls.progress.empty());
    EXPECT_EQ(drawn.controls.progress.back(), c.progress);
    EXPECT_EQ(drawn.controls.editable, c.editable);
  }
}

// The executing line is selected for a changed reply only; a fast changing
// frequency or a line the program does not have selects nothing.
TEST_F(RunViewTest, SelectedLine) {
  Drawn drawn{&lines};
  drawn.show(running());
  EXPECT_EQ(drawn.controls.selection, (std::pair<long, long>{5, 9}));
  RunSample same = running();
  same.changed = false;
  same.line = 3;  // not looked at: the reply did not change
  drawn.show(same);
  EXPECT_EQ(drawn.controls.selection, (std::pair<long, long>{5, 9}));
  RunSample fast = reply(STATE_FAST_FREQ);
  drawn.show(fast);
  EXPECT_EQ(drawn.controls.selection, (std::pair<long, long>{0, 0}));
  EXPECT_EQ(drawn.label(DisplayLabel::State),
            "Status          : Running  line 2 with fast changing freq");
  RunSample beyond = running();
  beyond.line = 40;
  drawn.show(running());
  drawn.show(beyond);
  EXPECT_EQ(drawn.controls.selection, (std::pair<long, long>{0, 0}));
}

// The error page: a syntax error with its caret, an outage told when the
// generator answers again and at the end, and a syntax error that stands
// before the outage.
TEST_F(RunViewTest, ErrorPage) {
  Drawn error{&lines};
  error.show(running());
  error.show(syntaxError());
  EXPECT_EQ(error.label(DisplayLabel::Error),
            "Syntax error line 3 :\n   unknown word 'bogus'   ...");
  EXPECT_EQ(error.controls.page, 1);
  EXPECT_EQ(error.controls.caret, 10);
  EXPECT_EQ(error.label(DisplayLabel::State), "Status          : Stopped");

  Drawn unread{&lines};
  RunSample incomplete = syntaxError();
  incomplete.errorRecord = RunSample::ErrorRecord::Unread;
  incomplete.note.clear();
  unread.show(incomplete);
  EXPECT_EQ(unread.label(DisplayLabel::Error), "Syntax error");
  EXPECT_EQ(unread.controls.caret, -1);

  Drawn outage{&lines};
  outage.show(running());
  outage.show(failed(true, "Cannot open device file"));
  outage.show(answeredAfterOutage());
  EXPECT_EQ(outage.label(DisplayLabel::Error).rfind("The generator was lost at ", 0), 0u);
  outage.controls.page = 0;  // the user looks at the values again
  outage.show(running());
  EXPECT_EQ(outage.controls.page, 0);
  outage.show(stoppedReply(RunSample::End::AfterOutage));
  EXPECT_EQ(outage.controls.page, 1);  // told again at the end
  EXPECT_EQ(outage.label(DisplayLabel::State), "Status          : Stopped after an outage");
  EXPECT_EQ(outage.controls.states.back(), "Stopped after an outage");

  // A generator on the network that was not reached: its reason stands on
  // the error page until it answers again.
  Drawn network{&lines};
  RunSample unreached = failed(true, "Cannot connect");
  unreached.link.reason = "No answer from gen.example:4001";
  network.show(unreached);
  EXPECT_EQ(network.label(DisplayLabel::Error), "No answer from gen.example:4001");
  EXPECT_EQ(network.controls.states.back(), "No connection");
  network.show(running());
  EXPECT_EQ(network.label(DisplayLabel::Error), " ");
}

// Failures in a row blank the values once; paused replies clear them once.
TEST_F(RunViewTest, ValuesAreClearedOnce) {
  Drawn drawn{&lines};
  drawn.show(running());
  drawn.show(failed(false, "USB: Could not read all bytes"));
  drawn.controls.log.clear();
  drawn.show(failed(false, "USB: Could not read all bytes"));
  EXPECT_TRUE(drawn.controls.log.empty());
  drawn.show(running());
  drawn.show(reply(STATE_PAUSED));
  drawn.controls.log.clear();
  drawn.show(reply(STATE_PAUSED));
  EXPECT_TRUE(drawn.controls.log.empty());
  EXPECT_EQ(drawn.display.isCleared, 1);
}

// Rows D to F keep what they showed when the reply has no extended fields.
TEST_F(RunViewTest, RowsDToFOnlyFromExtendedReplies) {
  Drawn drawn{&lines};
  RunSample extended = running();
  extended.extendedRows = true;
  extended.rows[3].set("4.000", "");
  extended.rows[5].set("1000.000", "50.0");
  drawn.show(extended);
  EXPECT_EQ(drawn.label(DisplayLabel::RowD), "D    4.000");
  EXPECT_EQ(drawn.label(DisplayLabel::RowF), "F    1000.000        50.0");
  RunSample shortReply = reply(0, "2000.000");
  drawn.show(shortReply);
  EXPECT_EQ(drawn.label(DisplayLabel::RowA), "A    2000.000        50.0");
  EXPECT_EQ(drawn.label(DisplayLabel::RowD), "D    4.000");
}

// The screen keeps one record per monitored run: a sample of another run
// or after the end is not taken, and a Stop of no monitored run neither.
TEST_F(RunViewTest, ScreenKeepsTheRecordOfItsRun) {
  StatusDisplay display;
  RecordingControls controls;
  display.attachControls(&controls);
  RunScreen screen(display, controls, &lines);
  EXPECT_FALSE(screen.record().has_value());
  RunSample idleStop = stop(true);
  idleStop.stopOf = RunSample::StopOf::Nothing;
  EXPECT_FALSE(screen.show(idleStop));
  EXPECT_TRUE(controls.editable);

  screen.startRun(1, Clock::now(), std::chrono::system_clock::now());
  EXPECT_TRUE(screen.show(running()));
  RunSample other = running();
  other.run = 2;
  EXPECT_FALSE(screen.show(other));
  EXPECT_EQ(screen.show(std::vector<RunSample>{running(), stoppedReply(RunSample::End::Finished),
                                               running()}),
            2u);
  ASSERT_TRUE(screen.record().has_value());
  EXPECT_TRUE(screen.record()->closed());
  EXPECT_EQ(controls.samples.size(), 3u);  // the plot gets what the record took
  EXPECT_EQ(screen.view().statusShown, "Running  line 2");
}

}  // namespace

namespace {

// The column rules of the run status display: cuts, and which changes reach
// the window.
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

  // Frequency and duty together: the same text, set once.
  for (const auto& c : cases) {
    const std::string frequency = c.frequency;
    const std::string duty = c.duty ? c.duty : "";
    controls.log.clear();
    display.setRow(c.row, &frequency, c.duty ? &duty : nullptr);
    ASSERT_EQ(controls.log.size(), 1u) << c.row;
    EXPECT_EQ(controls.labels[DisplayLabel(int(DisplayLabel::RowA) + c.row)], c.shown) << c.row;
  }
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
