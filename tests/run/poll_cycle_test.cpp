// The poll cycle against the simulated generator: requests and their bytes
// on the wire, what a monitored run shows, the reactions to the generator's
// state, and failures of the line. Cycles are driven by hand (no thread),
// and the display operations they hand over are applied after each.
#include "run/poll_cycle.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "../device/sim_line.h"
#include "../gui/scripted_prompter.h"
#include "recording_controls.h"
#include "run/display_queue.h"
#include "run/grs_hits.h"
#include "run/line_table.h"
#include "run/run_program.h"

namespace {

using namespace simline;

struct TextEditor : RunEditor {
  explicit TextEditor(std::string text) : content(std::move(text)) {}
  void focus() override {}
  std::string text() override { return content; }
  void setEditable(bool) override {}
  std::string content;
};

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
    ASSERT_TRUE(allocateLineTable());
    display.attachControls(&controls);
    poller.beginPolling();
  }
  void TearDown() override { freeLineTable(); }

  void cycle() {
    poller.runCycle();
    queue.apply(display, controls);
  }
  // Starts a monitored run of text and forgets its bytes and messages.
  void startRun(const std::string& text) {
    TextEditor editor(text);
    runProgram(line.device, poller, editor, false);
    ASSERT_EQ(poller.isRunning.load(), 1);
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
  PollCycle poller{&line.device, &queue};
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

TEST_F(PollTest, SyntaxErrorReachesTheErrorPageAndTheCaret) {
  startRun("100\n\nBogus 7\n");
  cycle();
  EXPECT_EQ(line.wire(7), (WAKE_UP + Bytes{0x01, 0x03}));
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

// A run that ended with the GRS flag set: the next run's first reply with
// the flag is a rising edge of that run and gives a hit.
TEST_F(PollTest, EveryMonitoredRunStartsWithoutALatchedGrsFlag) {
  startRun("dwell 30\ngrs\n100\n");
  cycle();
  EXPECT_EQ(grsHitList.hitCount, 1);
  poller.stopRequest = 1;
  cycle();
  ASSERT_EQ(poller.isRunning.load(), 0);
  startRun("dwell 30\ngrs\n100\n");
  EXPECT_EQ(grsHitList.hitCount, 0);  // the run cleared the hits
  cycle();
  EXPECT_EQ(grsHitList.hitCount, 1);
  EXPECT_STREQ(grsHitList.hits[0].freqA, "100.000");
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
  EXPECT_EQ(grsHitList.hitCount, 2);  // 100 twice is one hit
  EXPECT_STREQ(grsHitList.hits[0].freqA, "100.000");
  EXPECT_STREQ(grsHitList.hits[1].freqA, "300.000");
  EXPECT_EQ(grsHitsText(), "duty 50.0\n100.000\n\nduty 50.0\n300.000\n\n");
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
  cycle();
  EXPECT_EQ(poller.isRunning.load(), 0);
  EXPECT_EQ(status(), "Status          : Stopped");
  const std::string& error = controls.labels[DisplayLabel::Error];
  EXPECT_EQ(error.rfind("The generator was lost at ", 0), 0u) << error;
  EXPECT_NE(error.find("; what it ran meanwhile is not known."), std::string::npos) << error;
  EXPECT_EQ(controls.states.back(), "Stopped after an outage");
  EXPECT_TRUE(controls.editable);
  closePort(line.device);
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
  // The change to zero itself was shown first.
  EXPECT_NE(std::find(controls.log.begin(), controls.log.end(),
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

// A reply that cannot be what the generator meant is a failed poll: the
// run goes on, nothing is ended, no syntax error fetched or shown, no
// values shown; the next good reply is shown as usual.
TEST_F(ScriptedPollTest, ImplausibleRepliesArePolledAgain) {
  const auto raw = [](uint16_t lineNumber, uint8_t flags) {
    return vornsim::statusReply(running(lineNumber, flags), vornsim::StatusForm::Long);
  };
  std::vector<uint8_t> letters = raw(2, 0), garbled = raw(3, 0);
  letters[24] = 'Z';
  for (uint8_t& b : garbled) b = static_cast<uint8_t>(~b);
  const std::pair<std::vector<uint8_t>, const char*> cases[] = {
      {raw(0, 0), "Invalid reply: line 0 is not in the program"},
      {raw(65531, 0x03), "Invalid reply: line 65531 is not in the program"},
      {letters, "Invalid reply: row A frequency not a number"},
      {raw(2, 0x81), "Invalid reply: state bits 0x81"},
      {raw(2, 0x50), "Invalid reply: state bits 0x50"},
      {garbled, "Invalid reply: state bits 0xFF"},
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
  EXPECT_EQ(controls.labels[DisplayLabel::Error],
            "Syntax error line 3 :\n   " + std::string(61, 'x') + "   ...");
  EXPECT_EQ(controls.caret, 10);

  // An incomplete record: no text, no caret.
  controls.caret = -1;
  startScripted({running(3, 0x03)});
  line.sim.addFault(fault(vornsim::FaultKind::ShortReply, 0x03, 1, 10));
  cycle();
  EXPECT_EQ(controls.labels[DisplayLabel::Error], "Syntax error");
  EXPECT_EQ(controls.caret, -1);
  EXPECT_EQ(line.device.isOpen, 0);
}

}  // namespace
