// The poll cycle against the simulated generator: requests and their bytes
// on the wire, what a monitored run shows, the reactions to the generator's
// state, and failures of the line. Cycles are driven by hand (no thread),
// and the display operations they hand over are applied after each.
#include "run/poll_cycle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>

#include "../device/sim_line.h"
#include "../gui/scripted_prompter.h"
#include "device/exchange.h"
#include "program/line_table.h"
#include "recording_controls.h"
#include "run/grs_hits.h"
#include "run/run_program.h"
#include "run/run_view.h"
#include "text_editor.h"

namespace {

using namespace simline;

std::string rowLabel(RecordingControls& c, int row) {
  return c.labels[DisplayLabel(int(DisplayLabel::RowA) + row)];
}

struct PollTest : ::testing::Test {
  explicit PollTest(double timeScale = 1.0) : line(configWithScale(timeScale)) {}
  static vornsim::Config configWithScale(double scale) {
    vornsim::Config config;
    config.timeScale = scale;
    return config;
  }
  void SetUp() override {
    ASSERT_TRUE(line.started) << line.sim.lastError();
    ASSERT_TRUE(allocateLineTable(lines));
    display.attachControls(&controls);
    poller.beginPolling();
  }

  void cycle() {
    poller.runCycle();
    screen.show(queue.take());
  }
  // Starts a monitored run of text and forgets its bytes and messages.
  void startRun(const std::string& text) {
    TextEditor editor(text);
    runProgram(line.device, poller, editor, &lines, false);
    ASSERT_EQ(poller.isRunning.load(), 1);
    screen.startRun(poller.runNumber.load(), std::chrono::steady_clock::now(),
                    std::chrono::system_clock::now());
    line.sim.waitIdle(30, 1000);
    line.sim.clearReceived();
    controls.log.clear();
  }
  static void pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
  std::string status() { return controls.labels[DisplayLabel::State]; }

  SimLine line;
  ScriptedPrompter prompter;
  StatusDisplay display;
  RecordingControls controls;
  DisplayQueue queue;
  // The index of the program run and the GRS hits, as the generator in use
  // keeps them.
  LineTable lines;
  GrsHitList hits;
  RunScreen screen{display, controls, &lines};
  PollCycle poller{&line.device, &queue, &hits};
};

TEST_F(PollTest, StopRequestSendsTheStopSequenceOnce) {
  controls.editable = false;
  poller.stopRequest = 1;
  poller.stopRequest = 1;  // given twice before the poller wakes
  cycle();
  cycle();
  const Bytes expected = WAKE_UP + repeat(0x02, 10);
  EXPECT_EQ(line.wire(expected), expected);
  EXPECT_EQ(poller.stopRequest.load(), 0);
  EXPECT_EQ(line.device.isOpen, 0);
  EXPECT_EQ(controls.log, (std::vector<std::string>{"select 0 0", "editable"}));

  // Without a generator the editor is made editable all the same.
  line.sim.unplug();
  controls.log.clear();
  poller.stopRequest = 1;
  cycle();
  EXPECT_EQ(controls.log, (std::vector<std::string>{"select 0 0", "editable"}));
}

TEST_F(PollTest, MonitoredRunShowsRowsTimesStatusAndLine) {
  startRun("# two tones\ndwell 30\n1000\nchan c 77\nduty 25\n2000\n");
  cycle();
  EXPECT_EQ(line.wire(6), WAKE_UP + Bytes{0x01});  // the device stays open after it
  EXPECT_EQ(status(), "Status          : Running  line 3");
  EXPECT_EQ(rowLabel(controls, 0), "A    1000.000        50.0");
  EXPECT_EQ(controls.labels[DisplayLabel::Time],
            "Time       total: 0h1m0s           remaining: 0h1m0s");
  // Line 3 runs from its first character to its line end.
  EXPECT_EQ(controls.selection, (std::pair<long, long>{21, 25}));

  // An unchanged reply (time aside) changes no label but the time line.
  controls.log.clear();
  pause(1100);
  cycle();
  ASSERT_EQ(controls.log.size(), 1u);
  EXPECT_EQ(controls.log[0], "label 2 Time       total: 0h1m0s           remaining: 0h0m59s");
  EXPECT_EQ(line.sim.received(), (WAKE_UP + Bytes{0x01, 0x01}));

  // On to the next line with the run control the simulator takes as skip.
  poller.control7Request = 1;
  cycle();
  EXPECT_EQ(line.wire(WAKE_UP.size() * 2 + 12 + 10),
            (WAKE_UP + Bytes{0x01, 0x01} + repeat(0x07, 10) + WAKE_UP + Bytes{0x01}));
  EXPECT_EQ(status(), "Status          : Running  line 6");
  EXPECT_EQ(rowLabel(controls, 0), "A    2000.000        25.0");
  EXPECT_EQ(rowLabel(controls, 2), "C    77.000");
  EXPECT_EQ(controls.selection, (std::pair<long, long>{44, 48}));

  line.sim.clearReceived();
  poller.stopRequest = 1;
  cycle();
  EXPECT_EQ(line.wire(10), repeat(0x02, 10));  // on the line left open by the poll
  EXPECT_EQ(poller.isRunning.load(), 0);
  EXPECT_FALSE(line.sim.programRunning());
  EXPECT_EQ(controls.selection, (std::pair<long, long>{0, 0}));
  EXPECT_TRUE(controls.editable);
  // The status line says the run is over; the values stay.
  EXPECT_EQ(status(), "Status          : Stopped");
  EXPECT_EQ(rowLabel(controls, 0), "A    2000.000        25.0");
  ASSERT_FALSE(controls.samples.empty());
  EXPECT_EQ(controls.samples.back().kind, RunSample::Kind::Stopped);
}

TEST_F(PollTest, RunControlsWaitForAMonitoredRun) {
  poller.control4Request = 1;
  cycle();
  EXPECT_EQ(poller.control4Request.load(), 1);  // pending, nothing sent
  EXPECT_TRUE(line.sim.received().empty());
  startRun("dwell 30\n1000\n");
  EXPECT_EQ(poller.control4Request.load(), 0);  // the run cleared it
  poller.control4Request = 1;
  cycle();
  EXPECT_EQ(line.wire(WAKE_UP.size() * 2 + 11), WAKE_UP + repeat(0x04, 10) + WAKE_UP + Bytes{0x01});
  EXPECT_EQ(status(), "Status          : Paused");
  EXPECT_EQ(rowLabel(controls, 0), "A" + std::string(22, ' '));
  EXPECT_EQ(display.isCleared, 1);
  // Paused again: nothing is cleared twice.
  controls.log.clear();
  cycle();
  EXPECT_TRUE(controls.log.empty());
  // Hold keeps the values.
  poller.control4Request = 1;
  cycle();
  poller.control6Request = 1;
  cycle();
  EXPECT_EQ(status(), "Status          : Hold");
  EXPECT_EQ(rowLabel(controls, 0), "A    1000.000        50.0");
}

// The generator's first reply of the run says syntax error: the next reply
// confirms it, and then it is fetched.
TEST_F(PollTest, SyntaxErrorReachesTheErrorPageAndTheCaret) {
  startRun("100\n\nBogus 7\n");
  cycle();
  EXPECT_EQ(poller.isRunning.load(), 1);
  EXPECT_TRUE(controls.log.empty());
  cycle();
  EXPECT_EQ(line.wire(8), (WAKE_UP + Bytes{0x01, 0x01, 0x03}));
  EXPECT_EQ(poller.isRunning.load(), 0);
  EXPECT_EQ(controls.labels[DisplayLabel::Error],
            "Syntax error line 3 :\n   unknown word 'bogus'   ...");
  EXPECT_EQ(controls.page, 1);
  EXPECT_EQ(controls.caret, 5);
  EXPECT_EQ(status(), "Status          : Stopped");
  EXPECT_EQ(line.device.isOpen, 0);
}

TEST_F(PollTest, ProgrammedPauseAndFastChangingFrequency) {
  startRun("dwell 30\npause 30\nsweep 10 20 30\n");
  cycle();
  EXPECT_EQ(status(), "Status          : Prog Pause");
  EXPECT_EQ(display.isCleared, 1);
  poller.control7Request = 1;  // skip the pause
  cycle();
  EXPECT_EQ(status(), "Status          : Running  line 3 with fast changing freq");
  EXPECT_EQ(controls.selection, (std::pair<long, long>{-1, -1}));  // nothing was ever selected
}

// The program comes to its end: the generator's first "stopped" reply
// differs from the running one before it (its rows are off), so the next
// poll confirms it; the bar is full at the end.
TEST_F(PollTest, EndOfTheProgramEndsTheRunOnePollLater) {
  startRun("dwell 0.3\n1000\n");
  cycle();
  ASSERT_EQ(status(), "Status          : Running  line 2");
  pause(400);
  ASSERT_FALSE(line.sim.programRunning());
  controls.log.clear();
  cycle();
  EXPECT_EQ(poller.isRunning.load(), 1);
  EXPECT_TRUE(controls.log.empty());  // the page keeps what it showed
  cycle();
  EXPECT_EQ(poller.isRunning.load(), 0);
  EXPECT_EQ(status(), "Status          : Stopped");
  EXPECT_EQ(controls.progress.back(), "100 %");
  EXPECT_TRUE(controls.editable);
  EXPECT_TRUE(controls.samples.back().endsRun());
}

// A run that ended with the GRS flag set: the next run's first reply with
// the flag is a rising edge of that run and gives a hit.
TEST_F(PollTest, EveryMonitoredRunStartsWithoutALatchedGrsFlag) {
  startRun("dwell 30\ngrs\n100\n");
  cycle();
  EXPECT_EQ(hits.hitCount, 1);
  poller.stopRequest = 1;
  cycle();
  ASSERT_EQ(poller.isRunning.load(), 0);
  startRun("dwell 30\ngrs\n100\n");
  EXPECT_EQ(hits.hitCount, 0);  // the run cleared the hits
  cycle();
  EXPECT_EQ(hits.hitCount, 1);
  EXPECT_STREQ(hits.hits[0].freqA, "100.000");
}

// Every poll of a monitored run is handed over as a sample of that run,
// the first one too when it shows what the last run showed.
TEST_F(PollTest, SamplesCarryTheirRunAndTheDecodedValues) {
  startRun("dwell 30\n1000\n");
  cycle();
  cycle();
  poller.stopRequest = 1;
  cycle();
  startRun("dwell 30\n1000\n");
  cycle();
  std::vector<unsigned> runs;
  for (const RunSample& sample : controls.samples) runs.push_back(sample.run);
  EXPECT_EQ(runs, (std::vector<unsigned>{1, 1, 1, 2}));
  const RunSample& first = controls.samples.back();
  EXPECT_EQ(first.kind, RunSample::Kind::Reply);
  EXPECT_EQ(first.line, 2);
  EXPECT_EQ(first.totalSeconds, 30u);
  EXPECT_EQ(first.hertz(0), 1000.0);
  EXPECT_EQ(first.dutyPercent(0), 50.0);
  EXPECT_TRUE(controls.samples[0].showsSameAs(first));
}

// The stop sequence is written once more when its first write fails: the
// line takes no byte for a while after a poll, longer than the write's bound.
TEST_F(PollTest, FailedStopWriteIsWrittenOnceMore) {
  startRun("dwell 30\n1000\n");
  line.device.writeTimeoutMs = 300;
  line.sim.addFault(fault(vornsim::FaultKind::WriteFailure, 0x01, 1, 0, 450));
  cycle();
  ASSERT_EQ(status(), "Status          : Running  line 2");
  line.sim.clearReceived();
  poller.stopRequest = 1;
  const auto start = std::chrono::steady_clock::now();
  cycle();
  // The first write waited out its bound and failed; the second went out.
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(300));
  EXPECT_EQ(line.wire(10), repeat(0x02, 10));
  EXPECT_FALSE(line.sim.programRunning());
  EXPECT_EQ(status(), "Status          : Stopped");
  EXPECT_EQ(controls.states.back(), "Stopped");
}

TEST_F(PollTest, GrsRisingEdgesBecomeHits) {
  startRun("dwell 30\ngrs\n100\n200\ngrs\n300\ngrs\n100\n");
  for (int i = 0; i < 4; ++i) {
    cycle();
    cycle();  // a second changed-or-not reply while the flag stays
    poller.control7Request = 1;
  }
  EXPECT_EQ(hits.hitCount, 2);  // 100 twice is one hit
  EXPECT_STREQ(hits.hits[0].freqA, "100.000");
  EXPECT_STREQ(hits.hits[1].freqA, "300.000");
  EXPECT_EQ(grsHitsText(hits), "duty 50.0\n100.000\n\nduty 50.0\n300.000\n\n");
}

// While polls fail the rows and times show nothing and the status line the
// failure; when the generator answers again the run goes on, and the error
// page and the status bar say that it was lost meanwhile.
TEST_F(PollTest, UnpluggedGeneratorShowsItsErrorAndResumesWhenBack) {
  startRun("dwell 60\n1000\n");
  cycle();
  ASSERT_EQ(status(), "Status          : Running  line 2");
  line.sim.unplug();
  cycle();  // the open line is gone
  EXPECT_TRUE(status() == "Status          : Error writing USB" ||
              status() == "Status          : USB: Could not read all bytes")
      << status();
  EXPECT_EQ(rowLabel(controls, 0), "A" + std::string(22, ' '));
  EXPECT_EQ(controls.labels[DisplayLabel::Time],
            "Time       total:                  remaining:   ");
  cycle();
  EXPECT_EQ(status(), "Status          : Cannot open device file");
  EXPECT_EQ(controls.states.back(), "No generator found");
  EXPECT_EQ(poller.isRunning.load(), 1);
  ASSERT_TRUE(line.sim.replug());
  cycle();
  EXPECT_EQ(status(), "Status          : Running  line 2");
  EXPECT_EQ(rowLabel(controls, 0), "A    1000.000        50.0");
  EXPECT_EQ(controls.labels[DisplayLabel::Error].rfind("The generator was lost at ", 0), 0u)
      << controls.labels[DisplayLabel::Error];
  EXPECT_EQ(controls.page, 1);
  EXPECT_EQ(controls.states.back(), "Running line 2 after an outage");
  // The samples: the reply, the failures (no values), the answer that ended the outage.
  std::vector<RunSample::Kind> kinds;
  for (const RunSample& sample : controls.samples) kinds.push_back(sample.kind);
  using Kind = RunSample::Kind;
  EXPECT_EQ(kinds, (std::vector<Kind>{Kind::Reply, Kind::Failed, Kind::Failed, Kind::Reply}));
  EXPECT_TRUE(controls.samples[2].gone);
  EXPECT_TRUE(controls.samples[3].outageEnded.has_value());
}

// The generator goes away in the middle of a run and a new one (that ran
// nothing) answers in its place: the run ends "Stopped", and the outage is
// told on the error page and in the status bar, not taken for a normal end.
TEST_F(PollTest, GeneratorReplacedDuringARunEndsItWithTheOutageTold) {
  startRun("dwell 60\n1000\n");
  cycle();
  line.sim.stop();
  cycle();
  cycle();
  EXPECT_EQ(status(), "Status          : Cannot open device file");
  vornsim::Generator restarted;
  ASSERT_TRUE(restarted.start(line.folder.path())) << restarted.lastError();
  cycle();  // "stopped", unlike the last reply: the next one confirms it
  EXPECT_EQ(poller.isRunning.load(), 1);
  cycle();
  EXPECT_EQ(poller.isRunning.load(), 0);
  // Not the program's end: the bar keeps where the run was.
  EXPECT_EQ(status(), "Status          : Stopped after an outage");
  EXPECT_EQ(controls.progress.back(), "stopped");
  EXPECT_EQ(controls.samples.back().statusText(), "Stopped after an outage");
  const std::string& error = controls.labels[DisplayLabel::Error];
  EXPECT_EQ(error.rfind("The generator was lost at ", 0), 0u) << error;
  EXPECT_NE(error.find("; what it ran meanwhile is not known."), std::string::npos) << error;
  EXPECT_EQ(controls.states.back(), "Stopped after an outage");
  EXPECT_TRUE(controls.editable);
  closePort(line.device);
}

// Another program (or the generator's key pad) stops the program half-way:
// the run ends, but the bar keeps where it was and the page says the stop
// was not Vorn's. Vorn's own Stop keeps the bar as well.
TEST_F(PollTest, StopsBeforeTheEndKeepTheBarWhereTheRunWas) {
  startRun("dwell 60\n1000\n");
  cycle();
  ASSERT_EQ(controls.progress.back(), "0 %");
  const Bytes stop = repeat(0x02, 10);
  ASSERT_EQ(writeBytes(line.device, stop.data(), stop.size()), LinkResult::Ok);  // on the open line
  cycle();
  cycle();
  EXPECT_EQ(poller.isRunning.load(), 0);
  EXPECT_EQ(status(), "Status          : Stopped (not by Vorn)");
  EXPECT_EQ(controls.progress.back(), "stopped");
  EXPECT_EQ(controls.samples.back().statusText(), "Stopped (not by Vorn)");
  closePort(line.device);

  startRun("dwell 60\n1000\n");
  cycle();
  poller.stopRequest = 1;
  cycle();
  EXPECT_EQ(status(), "Status          : Stopped");
  EXPECT_EQ(controls.progress.back(), "stopped");
}

// Stop while the generator is still away: the stop cannot go out, and the
// page says so (not the failure of the last poll alone) as the run log and
// the status bar do.
TEST_F(PollTest, StopDuringAnOutageSaysItWasNotSent) {
  startRun("dwell 60\n1000\n");
  cycle();
  line.sim.unplug();
  cycle();
  cycle();
  ASSERT_EQ(status(), "Status          : Cannot open device file");
  poller.stopRequest = 1;
  cycle();
  EXPECT_EQ(poller.isRunning.load(), 0);
  EXPECT_EQ(status(), "Status          : Stop not sent: Cannot open device file");
  EXPECT_EQ(controls.samples.back().kind, RunSample::Kind::StopFailed);
  EXPECT_EQ(controls.samples.back().statusText(), "Stop not sent: Cannot open device file");
  EXPECT_EQ(controls.states.back(), "No generator found");
}

TEST_F(PollTest, LateReplyIsDiscardedBeforeTheNextPoll) {
  line.device.readTimeoutMs = 150;
  startRun("dwell 60\n1000\n");
  line.sim.addFault(fault(vornsim::FaultKind::SlowReply, 0x01, 1, 0, 300));
  cycle();
  EXPECT_EQ(status(), "Status          : USB: Could not read all bytes");
  pause(700);  // the late reply has arrived meanwhile
  cycle();
  EXPECT_EQ(status(), "Status          : Running  line 2");
  cycle();
  EXPECT_EQ(status(), "Status          : Running  line 2");
  EXPECT_EQ(rowLabel(controls, 0), "A    1000.000        50.0");
}

// Replies the program language cannot give, scripted exactly.
struct ScriptedPollTest : PollTest {
  // A monitored run of a four-line program whose polls the script answers.
  void startScripted(const std::vector<vornsim::RunStatus>& replies) {
    startRun("1000\n2000\n3000\nlast line");
    line.sim.scriptStatus(replies);
  }
  static vornsim::RunStatus running(uint16_t lineNumber, uint8_t flags = 0) {
    vornsim::RunStatus r;
    r.totalTime = 100;
    r.remainingTime = 50;
    r.line = lineNumber;
    r.flags = flags;
    r.a = {true, 1000.0, 50.0};
    r.d = {true, 4.0, 50.0};
    r.f = {true, 1000.0, 50.0};
    return r;
  }
};

TEST_F(ScriptedPollTest, SeveralStateBitsAreEachHandledInOrder) {
  vornsim::RunStatus stoppedAndPaused = running(2, 0x05);
  startScripted({stoppedAndPaused});
  cycle();  // the run's first reply: an end waits for the next to confirm it
  EXPECT_EQ(poller.isRunning.load(), 1);
  cycle();
  EXPECT_EQ(poller.isRunning.load(), 0);
  EXPECT_EQ(status(), "Status          : Paused");
  EXPECT_EQ(display.isCleared, 1);
  EXPECT_TRUE(controls.editable);
}

TEST_F(ScriptedPollTest, TimesHaveTheirOwnComparison) {
  vornsim::RunStatus first = running(2), later = running(2), none = running(2);
  later.remainingTime = 49;
  none.totalTime = none.remainingTime = 0;
  startScripted({first, later, none, none});
  cycle();
  controls.log.clear();
  cycle();  // only the remaining time differs
  EXPECT_EQ(
      controls.log,
      (std::vector<std::string>{"label 2 Time       total: 0h1m40s          remaining: 0h0m49s"}));
  cycle();
  cycle();  // "no estimate" on every such cycle, nothing else
  const std::string noEstimate =
      "label 2 Time       total: no estimate      remaining: no estimate";
  EXPECT_EQ(controls.log.back(), noEstimate);
  EXPECT_EQ(std::count(controls.log.begin(), controls.log.end(), noEstimate), 2);
  // The change to zero shows "no estimate" at once, never zero times.
  EXPECT_EQ(std::find(controls.log.begin(), controls.log.end(),
                      "label 2 Time       total: 0h0m0s           remaining: 0h0m0s"),
            controls.log.end());
}

// The progress bar follows the times: each new estimate once, no estimate on
// every such cycle (the bar moves on), and the stop.
TEST_F(ScriptedPollTest, TimesGiveTheRunsProgress) {
  vornsim::RunStatus first = running(2), same = running(3), later = running(3), none = running(3);
  later.remainingTime = 25;
  none.totalTime = none.remainingTime = 0;
  vornsim::RunStatus stopped = none;
  stopped.flags = 0x01;
  startScripted({first, same, later, none, none, stopped});
  for (int i = 0; i < 6; ++i) cycle();
  // The end of the program fills the bar, with or without an estimate.
  EXPECT_EQ(controls.progress,
            (std::vector<std::string>{"50 %", "75 %", "no estimate", "no estimate", "100 %"}));
}

// Which stopped replies fill the bar: an end after the run's remaining time
// ran out, or without an estimate; not a stop while time remained, nor one
// seen after a hold or a pause (the time stood still).
TEST_F(ScriptedPollTest, OnlyTheProgramsEndFillsTheBar) {
  vornsim::RunStatus halfWay = running(2), nearEnd = running(2), none = running(2);
  nearEnd.remainingTime = 1;
  none.totalTime = none.remainingTime = 0;
  vornsim::RunStatus held = running(2, 0x08), paused = running(2, 0x04);
  struct Case {
    const char* name;
    vornsim::RunStatus before;
    const char* status;
    const char* progress;
  };
  const Case cases[] = {
      {"half way", halfWay, "Stopped (not by Vorn)", "stopped"},
      {"held", held, "Stopped (not by Vorn)", "stopped"},
      {"paused", paused, "Stopped (not by Vorn)", "stopped"},
      {"near the end", nearEnd, "Stopped", "100 %"},
      {"no estimate", none, "Stopped", "100 %"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    vornsim::RunStatus stopped = c.before;
    stopped.flags = 0x01;
    stopped.a = stopped.d = stopped.f = {};
    line.sim.clearStatusScript();
    startScripted({c.before, stopped});
    for (int i = 0; i < 3 && poller.isRunning.load() == 1; ++i) cycle();
    EXPECT_EQ(poller.isRunning.load(), 0);
    EXPECT_EQ(status(), std::string("Status          : ") + c.status);
    EXPECT_EQ(controls.progress.back(), c.progress);
    EXPECT_EQ(controls.samples.back().statusText(), c.status);
  }
}

// On Hold the rows and times keep what they showed; so does the sample that
// feeds the record, the plot, the run log and vornctl.
TEST_F(ScriptedPollTest, HoldKeepsTheValuesShownEverywhere) {
  vornsim::RunStatus first = running(2), held = running(3, 0x08);
  held.a = {true, 2000.0, 25.0};
  held.remainingTime = 40;
  startScripted({first, held});
  cycle();
  cycle();
  EXPECT_EQ(status(), "Status          : Hold");
  EXPECT_EQ(rowLabel(controls, 0), "A    1000.000        50.0");
  EXPECT_EQ(controls.labels[DisplayLabel::Time],
            "Time       total: 0h1m40s          remaining: 0h0m50s");
  const RunSample& sample = controls.samples.back();
  EXPECT_EQ(sample.statusText(), "Hold");
  EXPECT_EQ(sample.hertz(0), 1000.0);
  EXPECT_EQ(sample.dutyPercent(0), 50.0);
  EXPECT_EQ(sample.remainingSeconds, 50u);
  EXPECT_EQ(sample.line, 3);
}

TEST_F(ScriptedPollTest, LinesAndSelection) {
  startScripted({running(2), running(4), running(3, 0x40), running(1)});
  cycle();
  EXPECT_EQ(controls.selection, (std::pair<long, long>{5, 9}));
  cycle();  // the last line: 500 places further, but not past the text
  EXPECT_EQ(controls.selection, (std::pair<long, long>{15, 24}));
  cycle();  // fast changing frequency deselects
  EXPECT_EQ(controls.selection, (std::pair<long, long>{0, 0}));
  EXPECT_EQ(status(), "Status          : Running  line 3 with fast changing freq");
  cycle();
  EXPECT_EQ(controls.selection, (std::pair<long, long>{0, 4}));
}

// A reply no generator can send (a control byte in a text) is a failed
// poll: the run goes on, nothing is ended, no syntax error fetched or shown,
// no values shown; the next good reply is shown as usual.
TEST_F(ScriptedPollTest, ImplausibleRepliesArePolledAgain) {
  const auto raw = [](uint16_t lineNumber, uint8_t flags) {
    return vornsim::statusReply(running(lineNumber, flags), vornsim::StatusForm::Long);
  };
  std::vector<uint8_t> bell = raw(2, 0), escape = raw(2, 0x03), del = raw(3, 0x01);
  bell[24 + 1] = 0x07;
  escape[10] = 0x1B;
  vornsim::putText(del, 77, 13, "4\x7F");
  const std::pair<std::vector<uint8_t>, const char*> cases[] = {
      {bell, "Invalid reply: byte 0x07 in row A frequency"},
      {escape, "Invalid reply: byte 0x1B in row C frequency"},
      {del, "Invalid reply: byte 0x7F in row E frequency"},
  };
  startScripted({running(3)});
  cycle();
  for (const auto& [reply, reason] : cases) {
    SCOPED_TRACE(reason);
    line.sim.scriptRawStatus({reply});
    line.sim.scriptStatus({running(3)});
    line.sim.clearReceived();
    controls.labels[DisplayLabel::Error] = "untouched";
    cycle();
    EXPECT_EQ(status(), std::string("Status          : ") + reason);
    EXPECT_EQ(rowLabel(controls, 0), "A" + std::string(22, ' '));
    EXPECT_EQ(controls.states.back(), "No valid answer");
    EXPECT_EQ(poller.isRunning.load(), 1);
    cycle();
    EXPECT_EQ(status(), "Status          : Running  line 3");
    EXPECT_EQ(rowLabel(controls, 0), "A    1000.000        50.0");
    EXPECT_EQ(line.wire(2), (Bytes{0x01, 0x01}));  // no 0x03, no stop
    EXPECT_EQ(controls.labels[DisplayLabel::Error], "untouched");
    EXPECT_TRUE(controls.states.back() == "Running line 3");
  }
}

// Replies that look odd but that a generator can send are shown as sent:
// lines outside the program (selecting nothing), the unused state bit, a
// programmed pause with a fast-changing frequency, and texts with any
// printable character (bytes from 0x80 to 0x9F escaped). None of them is a
// failed poll, and nothing is stopped.
TEST_F(ScriptedPollTest, OddRepliesAreShownAsSent) {
  vornsim::RunStatus unknownBit = running(3, 0x80);
  unknownBit.a.hz = 2000.0;
  startScripted({running(0), running(0), running(65535), running(2), unknownBit, running(3, 0x50)});
  cycle();
  EXPECT_EQ(status(), "Status          : Running  line 0");
  EXPECT_EQ(rowLabel(controls, 0), "A    1000.000        50.0");
  EXPECT_EQ(controls.states.back(), "Running");                    // the status bar names no line 0
  EXPECT_EQ(controls.selection, (std::pair<long, long>{-1, -1}));  // nothing selected
  cycle();
  cycle();
  EXPECT_EQ(status(), "Status          : Running  line 65535");
  cycle();
  EXPECT_EQ(status(), "Status          : Running  line 2");
  EXPECT_EQ(controls.selection, (std::pair<long, long>{5, 9}));
  cycle();
  EXPECT_EQ(status(), "Status          : Running  line 3");
  EXPECT_EQ(rowLabel(controls, 0), "A    2000.000        50.0");
  EXPECT_EQ(controls.selection, (std::pair<long, long>{10, 14}));
  cycle();
  EXPECT_EQ(status(), "Status          : Prog Pause");

  std::vector<uint8_t> texts = vornsim::statusReply(running(1), vornsim::StatusForm::Long);
  vornsim::putText(texts, 24, 12, std::string("1e3 Hz\x9B\0", 8));
  vornsim::putText(texts, 36, 12, std::string("-5.5.0\0", 7));
  std::copy_n("\xB5\xB5\xB5\xB5", 4, texts.begin() + 52);
  line.sim.scriptRawStatus({texts});
  cycle();
  EXPECT_EQ(status(), "Status          : Running  line 1");
  EXPECT_EQ(rowLabel(controls, 0), "A    1e3 Hz\\x9b      50.0");
  EXPECT_EQ(rowLabel(controls, 1), "B    -5.5.0          \xB5\xB5\xB5\xB5");
  for (const RunSample& sample : controls.samples) EXPECT_EQ(sample.kind, RunSample::Kind::Reply);
  EXPECT_EQ(poller.isRunning.load(), 1);
  const Bytes wire = line.sim.received();
  EXPECT_EQ(std::count(wire.begin(), wire.end(), 0x02), 0);  // nothing stopped
  EXPECT_EQ(std::count(wire.begin(), wire.end(), 0x03), 0);
}

// One garbled reply that says "stopped" or "syntax error" ends nothing: it
// differs from the reply before it in more than its state, so it waits for
// the next reply, which goes on running. The page keeps what it showed
// meanwhile, and the held reply is no sample of the run.
TEST_F(ScriptedPollTest, OneGarbledEndEndsNothing) {
  vornsim::RunStatus stoppedLookalike = running(2, 0x01), syntaxLookalike = running(9, 0x03);
  stoppedLookalike.a = {};
  std::vector<uint8_t> inverted = vornsim::statusReply(running(2), vornsim::StatusForm::Long);
  for (uint8_t& b : inverted) b = static_cast<uint8_t>(~b);
  line.sim.setSyntaxErrorText("bad word");
  startScripted({running(2), stoppedLookalike, running(2), syntaxLookalike, running(3)});
  line.sim.scriptRawStatus({inverted});
  line.sim.scriptStatus({running(3)});
  cycle();
  ASSERT_EQ(status(), "Status          : Running  line 2");
  const std::size_t samples = controls.samples.size();
  const std::string error = controls.labels[DisplayLabel::Error];
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    controls.log.clear();
    cycle();
    EXPECT_EQ(poller.isRunning.load(), 1);
    if (i % 2 == 0) {
      EXPECT_TRUE(controls.log.empty());  // held: nothing shown
    }
  }
  EXPECT_EQ(status(), "Status          : Running  line 3");
  EXPECT_EQ(controls.samples.size(), samples + 2);
  EXPECT_EQ(controls.labels[DisplayLabel::Error], error);
  const Bytes wire = line.sim.received();
  EXPECT_EQ(std::count(wire.begin(), wire.end(), 0x03), 0);  // no syntax error fetched
  EXPECT_EQ(std::count(wire.begin(), wire.end(), 0x02), 0);
}

// An end is acted on at once when the reply equals the one before it but
// for its state and times; otherwise the next reply confirms it.
TEST_F(ScriptedPollTest, RealEndsAreActedOnOnePollLaterAtMost) {
  vornsim::RunStatus lastSecond = running(2);  // the program's end is due
  lastSecond.remainingTime = 1;
  vornsim::RunStatus sameButStopped = running(2, 0x01);
  sameButStopped.remainingTime = 0;
  startScripted({lastSecond, sameButStopped});
  cycle();
  cycle();
  EXPECT_EQ(poller.isRunning.load(), 0);
  EXPECT_EQ(status(), "Status          : Stopped");

  vornsim::RunStatus stopped = running(2, 0x01);
  stopped.a = {};
  startScripted({lastSecond, stopped});
  cycle();
  cycle();
  EXPECT_EQ(poller.isRunning.load(), 1);
  EXPECT_EQ(status(), "Status          : Running  line 2");
  cycle();
  EXPECT_EQ(poller.isRunning.load(), 0);
  EXPECT_EQ(status(), "Status          : Stopped");
}

// A syntax error on a line the program does not have is fetched and shown
// with the line the generator gave; there is no line to put the caret on.
TEST_F(ScriptedPollTest, SyntaxErrorPastTheProgramIsFetchedWithoutCaret) {
  line.sim.setSyntaxErrorText("unknown word 'x'");
  startScripted({running(9, 0x03)});
  cycle();
  cycle();
  EXPECT_EQ(line.wire(WAKE_UP.size() + 3), (WAKE_UP + Bytes{0x01, 0x01, 0x03}));
  EXPECT_EQ(controls.labels[DisplayLabel::Error],
            "Syntax error line 9 :\n   unknown word 'x'   ...");
  EXPECT_EQ(controls.caret, -1);
  EXPECT_EQ(poller.isRunning.load(), 0);
  EXPECT_EQ(status(), "Status          : Stopped");
}

TEST_F(ScriptedPollTest, ExtendedRowsAndTheirConversions) {
  startScripted({running(1)});
  cycle();
  EXPECT_EQ(rowLabel(controls, 3), "D    4.000");
  EXPECT_EQ(rowLabel(controls, 5), "F    1000.000        50.0");

  // Without the marker rows D to F stay as they are.
  std::vector<uint8_t> raw = vornsim::statusReply(running(2), vornsim::StatusForm::Long);
  raw[59] = 0x67;
  raw[64] = '9';
  line.sim.scriptRawStatus({raw});
  cycle();
  EXPECT_EQ(status(), "Status          : Running  line 2");
  EXPECT_EQ(rowLabel(controls, 3), "D    4.000");
}

TEST_F(ScriptedPollTest, ShortReplyWithTheMarkerHasNoExtendedFields) {
  vornsim::Config config;
  config.firmwareVersion = 17;
  config.markerInShortReply = true;
  line.sim.setConfig(config);
  startScripted({running(2)});
  ASSERT_EQ(poller.replyLength.load(), 62);
  cycle();
  EXPECT_EQ(line.wire(6), (WAKE_UP + Bytes{0x01}));
  EXPECT_EQ(rowLabel(controls, 0), "A    1000.000        50.0");
  EXPECT_EQ(rowLabel(controls, 3), "");  // never written
  EXPECT_EQ(rowLabel(controls, 5), "");
}

// A generator that announced 62-byte replies and sends 92: the 30 bytes
// left over belong to no command sent afterwards.
TEST_F(ScriptedPollTest, RestOfALongerReplyIsNotTakenForTheNextAnswer) {
  vornsim::Config config;
  config.firmwareVersion = 17;
  line.sim.setConfig(config);
  line.sim.setSyntaxErrorText("bad word");
  startScripted({});
  ASSERT_EQ(poller.replyLength.load(), 62);
  const auto longReply = [](uint16_t lineNumber, uint8_t flags) {
    return vornsim::statusReply(running(lineNumber, flags), vornsim::StatusForm::Long);
  };
  line.sim.scriptRawStatus({longReply(2, 0), longReply(3, 0), longReply(3, 0x02)});
  cycle();
  EXPECT_EQ(status(), "Status          : Running  line 2");
  cycle();
  EXPECT_EQ(status(), "Status          : Running  line 3");
  EXPECT_EQ(rowLabel(controls, 0), "A    1000.000        50.0");
  cycle();  // the syntax error's record follows the rest of the status reply
  EXPECT_EQ(controls.labels[DisplayLabel::Error], "Syntax error line 3 :\n   bad word   ...");
}

TEST_F(ScriptedPollTest, SyntaxErrorTextIsReadWithinItsRecord) {
  line.sim.setSyntaxErrorText(std::string(80, 'x'));
  startScripted({running(3, 0x03)});
  cycle();
  cycle();
  EXPECT_EQ(controls.labels[DisplayLabel::Error],
            "Syntax error line 3 :\n   " + std::string(61, 'x') + "   ...");
  EXPECT_EQ(controls.caret, 10);

  // An incomplete record: no text, no caret.
  controls.caret = -1;
  startScripted({running(3, 0x03)});
  cycle();
  line.sim.addFault(fault(vornsim::FaultKind::ShortReply, 0x03, 1, 10));
  cycle();
  EXPECT_EQ(controls.labels[DisplayLabel::Error], "Syntax error");
  EXPECT_EQ(controls.caret, -1);
  EXPECT_EQ(line.device.isOpen, 0);
}

}  // namespace
