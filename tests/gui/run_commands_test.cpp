// The run commands in the real window against the simulated generator: the
// start-up stop, a monitored run shown on the "Generator output" page and in
// the editor, a syntax error, Stop, a stand-alone run, the run controls and
// their keys with the states they lead to, GRS hits, an unplugged generator
// and one that goes away and comes back, two runs alike, the editor's
// read-only state, and Exit during a run.
#include <gtest/gtest.h>
#include <wx/gauge.h>
#include <wx/notebook.h>
#include <wx/stattext.h>
#include <wx/statusbr.h>
#include <wx/textctrl.h>
#include <wx/toolbar.h>
#include <wx/uiaction.h>

#include <algorithm>
#include <chrono>
#include <cmath>

#include "app/command_ids.h"
#include "app/program_editor.h"
#include "run/frequency_plot_ui.h"
#include "run/grs_hits.h"
#include "run/ser_poller.h"
#include "sim_window.h"

namespace {

const SimWindowTest::Bytes WAKE_UP = {0x00, 0x15, 0x16, 0x17, 0x18};

std::size_t countOf(const SimWindowTest::Bytes& bytes, unsigned char byte) {
  return static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), byte));
}

struct RunCommandsTest : SimWindowTest {
  wxString label(wxStaticText* l) const { return l->GetLabel(); }
  bool labelIs(wxStaticText* l, const wxString& text) {
    return WaitFor([&] { return l->GetLabel() == text; });
  }
  void run(const wxString& program) {
    frame->editor()->SetValue(program);
    sim.clearReceived();
    sendCommand(frame, ID_RUN);
  }
  bool toolEnabled(int id) {
    frame->UpdateWindowUI(wxUPDATE_UI_RECURSE);
    return frame->GetToolBar()->GetToolEnabled(id);
  }
  wxString statusBar(int field) const { return frame->GetStatusBar()->GetStatusText(field); }
  bool statusBarIs(const wxString& text) {
    return WaitFor([&] { return statusBar(1) == text; });
  }
  // Rows A to F as the page shows them, without their trailing blanks.
  std::vector<wxString> rows() const {
    std::vector<wxString> texts;
    for (wxStaticText* row : frame->pages().channelLabels) texts.push_back(row->GetLabel().Trim());
    return texts;
  }
  bool rowsEmpty() const {
    for (const wxString& row : rows())
      if (row.size() > 1) return false;
    return true;
  }
  // The run log as Save Run Log writes it, without the time stamps.
  std::vector<std::string> savedRunLog(const std::string& name) {
    prompter.answerFiles({folder / name});
    sendCommand(frame, ID_SAVE_RUN_LOG);
    const std::string csv = fileBytes(folder / (name + ".csv"));
    std::vector<std::string> lines;
    std::size_t at = csv.find('\n') + 1;
    while (at < csv.size()) {
      const std::size_t end = csv.find('\n', at);
      lines.push_back(csv.substr(at + 24, end - at - 24));
      at = end + 1;
    }
    return lines;
  }
};

TEST_F(RunCommandsTest, StartUpStopsTheGenerator) {
  // The window's first poll cycle, without any Run.
  const Bytes expected = [] {
    Bytes b = WAKE_UP;
    b.insert(b.end(), 10, 0x02);
    return b;
  }();
  EXPECT_EQ(wire(expected.size()), expected);
  EXPECT_TRUE(frame->editor()->IsEditable());
  EXPECT_EQ(frame->generator().device().isOpen, 0);
}

TEST_F(RunCommandsTest, MonitoredRunIsShownAndStopped) {
  EXPECT_FALSE(toolEnabled(ID_RUN_CONTROL4));
  run("# demo\r\ndwell 60\r\n1000\r\n");
  EXPECT_TRUE(prompter.asked.empty());
  EXPECT_TRUE(frame->generator().runGoing());
  EXPECT_EQ(frame->pages().notebook->GetSelection(), 0);
  EXPECT_FALSE(frame->editor()->IsEditable());
  EXPECT_TRUE(toolEnabled(ID_RUN_CONTROL4));
  EXPECT_TRUE(labelIs(frame->pages().stateLabel, "Status          : Running  line 3"));
  EXPECT_EQ(label(frame->pages().channelLabels[0]), "A    1000.000        50.0");
  EXPECT_EQ(label(frame->pages().timeLabel),
            "Time       total: 0h1m0s           remaining: 0h1m0s");
  // The executing line is selected, on a text with CR LF line ends too.
  long from = 0, to = 0;
  frame->editor()->GetSelection(&from, &to);
  EXPECT_EQ(frame->editor()->GetRange(from, to), "1000");

  sim.clearReceived();
  sendCommand(frame, ID_STOP);
  EXPECT_TRUE(WaitFor([&] { return frame->editor()->IsEditable(); }));
  EXPECT_FALSE(frame->generator().runGoing());
  EXPECT_EQ(countOf(wire(10), 0x02), 10u);
  EXPECT_FALSE(sim.programRunning());
  EXPECT_FALSE(toolEnabled(ID_RUN_CONTROL4));
  // The status line agrees with the status bar; the values may stay.
  EXPECT_TRUE(labelIs(frame->pages().stateLabel, "Status          : Stopped"));
  EXPECT_EQ(statusBar(1), "Stopped");
  EXPECT_EQ(label(frame->pages().channelLabels[0]), "A    1000.000        50.0");
}

TEST_F(RunCommandsTest, RunRightAfterStopWaitsForTheStopToGoOut) {
  run("dwell 60\n1000\n");
  ASSERT_TRUE(labelIs(frame->pages().stateLabel, "Status          : Running  line 2"));
  sim.clearReceived();
  sendCommand(frame, ID_STOP);
  sendCommand(frame, ID_RUN);  // before the poller has woken
  EXPECT_TRUE(prompter.asked.empty());
  EXPECT_TRUE(frame->generator().runGoing());
  // The stop sequence first, whole, then the run's own bytes on a new opening.
  const Bytes expected = {0x02, 0x02, 0x02, 0x02, 0x02, 0x02, 0x02, 0x02, 0x02, 0x02,  // stop
                          0x00, 0x15, 0x16, 0x17, 0x18,                                // wake-up
                          0x02, 0x02, 0x02, 0x02, 0x02, 0x02, 0x02};                   // run
  const Bytes bytes = wire(expected.size());
  ASSERT_GE(bytes.size(), expected.size());
  EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + static_cast<long>(expected.size())), expected);
  EXPECT_FALSE(frame->editor()->IsEditable());
  EXPECT_TRUE(labelIs(frame->pages().stateLabel, "Status          : Running  line 2"));
}

TEST_F(RunCommandsTest, SyntaxErrorLandsOnTheErrorPageWithTheCaretOnItsLine) {
  run("100\n\nfreq 7\n");
  EXPECT_TRUE(WaitFor([&] { return frame->pages().notebook->GetSelection() == 1; }));
  EXPECT_EQ(label(frame->pages().errorLabel),
            "Syntax error line 3 :\n   unknown word 'freq'   ...");
  EXPECT_EQ(frame->editor()->GetInsertionPoint(), 5);
  EXPECT_EQ(frame->editor()->MarkerGet(2), 1 << ProgramEditor::ERROR_MARKER | 1 << 2);
  EXPECT_EQ(frame->editor()->MarkerGet(0) | frame->editor()->MarkerGet(1), 0);
  EXPECT_TRUE(frame->editor()->IsEditable());
  EXPECT_FALSE(frame->generator().runGoing());
  EXPECT_EQ(label(frame->pages().stateLabel), "Status          : Stopped");
}

// A stand-alone run after a monitored one: the monitored run's rows, times
// and bar leave the page (its plot stays), the editor takes typing while the generator runs on its
// own, and Stop ends it with the status line saying so.
TEST_F(RunCommandsTest, StandAloneRunThenStop) {
  run("dwell 60\n1000\n");
  ASSERT_TRUE(labelIs(frame->pages().stateLabel, "Status          : Running  line 2"));
  ASSERT_TRUE(WaitFor([&] { return !frame->pages().frequencyPlot->trace().empty(); }));
  sendCommand(frame, ID_STOP);
  ASSERT_TRUE(labelIs(frame->pages().stateLabel, "Status          : Stopped"));

  sim.clearReceived();
  sendCommand(frame, ID_RUN_STAND_ALONE);
  const Bytes started = wire(1);
  ASSERT_FALSE(started.empty());
  EXPECT_EQ(started.back(), 0x10);
  EXPECT_TRUE(sim.programRunning());
  EXPECT_FALSE(frame->generator().runGoing());
  EXPECT_EQ(label(frame->pages().stateLabel), "Status          : Stand-alone run (not polled)");
  EXPECT_TRUE(rowsEmpty()) << label(frame->pages().channelLabels[0]);
  EXPECT_EQ(label(frame->pages().timeLabel).Trim(),
            "Time       total:                  remaining:");
  EXPECT_FALSE(frame->pages().frequencyPlot->trace().empty());  // the last monitored run's
  EXPECT_EQ(frame->pages().runProgress->GetValue(), 0);
  EXPECT_TRUE(statusBar(1).StartsWith("Stand-alone run started ")) << statusBar(1);
  // The editor takes typing, and looks it.
  EXPECT_TRUE(frame->editor()->IsEditable());
  EXPECT_EQ(frame->editor()->StyleGetBackground(0), *wxWHITE);
  // Nothing is polled.
  sim.clearReceived();
  WaitFor([] { return false; }, std::chrono::milliseconds(600));
  EXPECT_TRUE(sim.received().empty());

  sendCommand(frame, ID_STOP);
  EXPECT_TRUE(labelIs(frame->pages().stateLabel, "Status          : Stopped"));
  EXPECT_EQ(countOf(wire(15), 0x02), 10u);
  EXPECT_FALSE(sim.programRunning());
  EXPECT_TRUE(frame->editor()->IsEditable());
}

TEST_F(RunCommandsTest, RunControlsReachTheGenerator) {
  run("dwell 60\n1000\n2000\n");
  ASSERT_TRUE(labelIs(frame->pages().stateLabel, "Status          : Running  line 2"));
  // The simulator takes 0x07 as skip, 0x04 as pause, 0x06 as hold.
  sendCommand(frame, ID_RUN_CONTROL7);
  EXPECT_TRUE(labelIs(frame->pages().stateLabel, "Status          : Running  line 3"));
  sendCommand(frame, ID_RUN_CONTROL4);
  EXPECT_TRUE(labelIs(frame->pages().stateLabel, "Status          : Paused"));
  // The status bar follows the status line.
  EXPECT_TRUE(statusBarIs("Paused"));
  sendCommand(frame, ID_RUN_CONTROL4);
  sendCommand(frame, ID_RUN_CONTROL6);
  EXPECT_TRUE(labelIs(frame->pages().stateLabel, "Status          : Hold"));
  EXPECT_TRUE(statusBarIs("Hold"));
  sendCommand(frame, ID_RUN_CONTROL6);
  EXPECT_TRUE(statusBarIs("Running line 3"));
  const Bytes bytes = sim.received();
  for (const unsigned char code : {0x04, 0x06, 0x07}) {
    const Bytes ten(10, code);
    EXPECT_NE(std::search(bytes.begin(), bytes.end(), ten.begin(), ten.end()), bytes.end())
        << int(code);
  }
  EXPECT_TRUE(prompter.asked.empty());
}

TEST_F(RunCommandsTest, FunctionKeysRunAndSteer) {
  wxUIActionSimulator keys;
  // Without a window manager the keyboard goes to the window under the pointer.
  frame->Raise();
  keys.MouseMove(frame->editor()->GetScreenRect().GetPosition() + wxPoint(20, 20));
  frame->editor()->SetValue("dwell 60\n1000\n2000\n");
  frame->editor()->SetFocus();
  ASSERT_TRUE(WaitFor([&] { return frame->editor()->HasFocus(); }));
  sim.clearReceived();
  keys.Char(WXK_F6);  // no run yet: nothing happens
  keys.Char(WXK_F5);
  EXPECT_TRUE(labelIs(frame->pages().stateLabel, "Status          : Running  line 2"));
  EXPECT_TRUE(frame->generator().runGoing());
  keys.Char(WXK_F8);
  EXPECT_TRUE(labelIs(frame->pages().stateLabel, "Status          : Running  line 3"));
  keys.Char(WXK_F6);
  EXPECT_TRUE(labelIs(frame->pages().stateLabel, "Status          : Paused"));
  keys.Char(WXK_F6);
  keys.Char(WXK_F7);
  EXPECT_TRUE(labelIs(frame->pages().stateLabel, "Status          : Hold"));
  const Bytes bytes = sim.received();
  EXPECT_EQ(countOf(bytes, 0x04), 20u);  // F6 twice while running, not before
  EXPECT_EQ(countOf(bytes, 0x06), 10u);
  EXPECT_EQ(countOf(bytes, 0x07), 10u);
  EXPECT_EQ(frame->editor()->GetValue(), "dwell 60\n1000\n2000\n");  // no key reached the text
}

TEST_F(RunCommandsTest, GrsHitsBecomeProgramText) {
  sendCommand(frame, ID_GRS_HITS);
  ASSERT_EQ(prompter.asked.size(), 1u);
  expectMessage(prompter.asked[0], "No GRS Hits", "GRS Hits", prompts::Icon::Information);

  run("dwell 0.6\ngrs\n100\nbackfreq b 5 20\n200\ngrs\n300\n");
  ASSERT_TRUE(WaitFor([&] { return !frame->generator().runGoing(); }, std::chrono::seconds(8)));
  sendCommand(frame, ID_GRS_HITS);
  EXPECT_EQ(frame->editor()->GetValue(),
            "duty 50.0\n100.000\n\nbackfreq b 5.000 20.0\nduty 50.0\n300.000\n\n");
  EXPECT_EQ(prompter.asked.size(), 1u);
  // The hits are in no file: Exit asks about them.
  prompter.answerMessage(prompts::Answer::Discard);
}

TEST_F(RunCommandsTest, UnpluggedAndReplugged) {
  run("dwell 60\n1000\n");
  ASSERT_TRUE(labelIs(frame->pages().stateLabel, "Status          : Running  line 2"));
  sim.unplug();
  EXPECT_TRUE(labelIs(frame->pages().stateLabel, "Status          : Cannot open device file"));
  EXPECT_TRUE(rowsEmpty());
  EXPECT_TRUE(frame->generator().runGoing());
  ASSERT_TRUE(sim.replug());
  EXPECT_TRUE(labelIs(frame->pages().stateLabel, "Status          : Running  line 2"));
  EXPECT_EQ(label(frame->pages().channelLabels[0]), "A    1000.000        50.0");
  EXPECT_TRUE(statusBarIs("Running line 2 after an outage"));
}

// The generator goes away in the middle of a monitored run and a new one
// answers in its place: while polls fail the rows show nothing, the plot
// leaves a gap and the status line keeps the failure; the return ends the
// run "Stopped after an outage", as the status bar and the error page tell.
TEST_F(RunCommandsTest, GeneratorThatGoesAwayAndComesBack) {
  run("dwell 60\n1000\n");
  ASSERT_TRUE(labelIs(frame->pages().stateLabel, "Status          : Running  line 2"));
  ASSERT_TRUE(WaitFor([&] { return !frame->pages().frequencyPlot->trace().empty(); }));
  sim.stop();  // killed
  ASSERT_TRUE(labelIs(frame->pages().stateLabel, "Status          : Cannot open device file"));
  EXPECT_TRUE(rowsEmpty()) << label(frame->pages().channelLabels[0]);
  EXPECT_EQ(label(frame->pages().timeLabel).Trim(),
            "Time       total:                  remaining:");
  EXPECT_EQ(statusBar(1), "No generator found");
  const auto& points = frame->pages().frequencyPlot->trace().points();
  ASSERT_GE(points.size(), 2u);
  EXPECT_FLOAT_EQ(points[0].logHz[0], 3.0f);
  EXPECT_TRUE(std::isnan(points.back().logHz[0]));  // the gap
  // Still failing a second later: still no values, the failure still shown.
  WaitFor([] { return false; }, std::chrono::milliseconds(1000));
  EXPECT_EQ(label(frame->pages().stateLabel), "Status          : Cannot open device file");
  EXPECT_TRUE(rowsEmpty());

  vornsim::Generator restarted;  // started again: it runs nothing
  ASSERT_TRUE(restarted.start(devices.path())) << restarted.lastError();
  EXPECT_TRUE(labelIs(frame->pages().stateLabel, "Status          : Stopped after an outage"));
  EXPECT_TRUE(statusBarIs("Stopped after an outage"));
  // Not the program's end: the bar keeps where the run was.
  EXPECT_EQ(frame->pages().progressLabel->GetLabel(), "0 %");
  const wxString error = label(frame->pages().errorLabel);
  EXPECT_TRUE(error.StartsWith("The generator was lost at ")) << error;
  EXPECT_TRUE(error.EndsWith("; what it ran meanwhile is not known.")) << error;
  EXPECT_EQ(frame->pages().notebook->GetSelection(), 1);
  EXPECT_TRUE(frame->editor()->IsEditable());
  EXPECT_FALSE(frame->monitoredRun()->samples().empty());
  // The run log tells the outage: its failed polls, and when it began on the
  // answer that ended it.
  const std::vector<std::string> log = savedRunLog("outage");
  ASSERT_GE(log.size(), 3u);
  EXPECT_NE(std::find(log.begin(), log.end(), "Cannot open device file,,,,,,,,,,"), log.end());
  EXPECT_EQ(log.back().rfind("Stopped after an outage,,,,,,,,,,lost at ", 0), 0u) << log.back();
  closeFrame(frame);
  frame = nullptr;
}

// Two runs in a row whose first values are equal: each has its own record,
// plot and run log from its first reply on.
TEST_F(RunCommandsTest, TwoRunsAlikeAreBothRecorded) {
  for (int round = 1; round <= 2; ++round) {
    SCOPED_TRACE(round);
    run("dwell 30\n1000\n");
    ASSERT_TRUE(labelIs(frame->pages().stateLabel, "Status          : Running  line 2"));
    EXPECT_EQ(label(frame->pages().channelLabels[0]), "A    1000.000        50.0");
    ASSERT_TRUE(
        WaitFor([&] { return frame->pages().frequencyPlot->trace().points().size() == 1; }));
    EXPECT_FLOAT_EQ(frame->pages().frequencyPlot->trace().points()[0].logHz[0], 3.0f);
    EXPECT_TRUE(frame->pages().frequencyPlot->running());
    sendCommand(frame, ID_STOP);
    ASSERT_TRUE(labelIs(frame->pages().stateLabel, "Status          : Stopped"));
    EXPECT_FALSE(frame->pages().frequencyPlot->running());
    const std::vector<std::string> expected = {"Running  line 2,1000.000,50.0,,,,,,,,",
                                               "Stopped,,,,,,,,,,"};
    EXPECT_EQ(savedRunLog("run" + std::to_string(round)), expected);
  }
}

// A stand-alone run is not polled: it clears the page, but the plot and the
// run log keep the last monitored run until the next one starts.
TEST_F(RunCommandsTest, StandAloneRunKeepsTheLastMonitoredRunsLogAndPlot) {
  run("dwell 30\n1000\n");
  ASSERT_TRUE(labelIs(frame->pages().stateLabel, "Status          : Running  line 2"));
  ASSERT_TRUE(WaitFor([&] { return frame->pages().frequencyPlot->trace().points().size() == 1; }));
  sendCommand(frame, ID_STOP);
  ASSERT_TRUE(labelIs(frame->pages().stateLabel, "Status          : Stopped"));
  const std::vector<std::string> expected = {"Running  line 2,1000.000,50.0,,,,,,,,",
                                             "Stopped,,,,,,,,,,"};
  ASSERT_EQ(savedRunLog("before"), expected);
  const std::size_t points = frame->pages().frequencyPlot->trace().points().size();

  sendCommand(frame, ID_RUN_STAND_ALONE);
  ASSERT_TRUE(labelIs(frame->pages().stateLabel, "Status          : Stand-alone run (not polled)"));
  EXPECT_TRUE(rowsEmpty());
  prompter.asked.clear();
  EXPECT_EQ(savedRunLog("after"), expected);
  ASSERT_EQ(prompter.asked.size(), 1u);
  EXPECT_EQ(prompter.asked[0].files.defaultName, "run-log.csv");  // no "empty" message
  EXPECT_EQ(frame->pages().frequencyPlot->trace().points().size(), points);
  sendCommand(frame, ID_STOP);
}

// The end of a run fills the progress bar; the editor is read-only (and
// looks so) only while the run is polled, and a key it drops is explained
// in the status bar.
TEST_F(RunCommandsTest, EndOfRunAndTheEditorsReadOnlyState) {
  run("dwell 1\n1000\n2000\n");
  ASSERT_TRUE(labelIs(frame->pages().stateLabel, "Status          : Running  line 2"));
  EXPECT_FALSE(frame->editor()->IsEditable());
  EXPECT_NE(frame->editor()->StyleGetBackground(0), *wxWHITE);
  const wxString reason = "Read-only while the run is polled";
  EXPECT_EQ(statusBar(0), reason);
  // Shown whole beside the state, at the first-start width.
  wxRect rect;
  ASSERT_TRUE(frame->GetStatusBar()->GetFieldRect(0, rect));
  EXPECT_GE(rect.width, frame->GetStatusBar()->GetTextExtent(reason).x + 8);
  frame->SetStatusText("", 0);
  wxUIActionSimulator keys;
  frame->Raise();
  keys.MouseMove(frame->editor()->GetScreenRect().GetPosition() + wxPoint(20, 20));
  frame->editor()->SetFocus();
  ASSERT_TRUE(WaitFor([&] { return frame->editor()->HasFocus(); }));
  keys.Char('x');
  EXPECT_TRUE(WaitFor([&] { return statusBar(0) == reason; }));
  EXPECT_EQ(frame->editor()->GetValue(), "dwell 1\n1000\n2000\n");

  ASSERT_TRUE(WaitFor([&] { return frame->editor()->IsEditable(); }, std::chrono::seconds(4)));
  EXPECT_EQ(label(frame->pages().stateLabel), "Status          : Stopped");
  EXPECT_EQ(frame->pages().runProgress->GetValue(), 1000);
  EXPECT_EQ(frame->pages().progressLabel->GetLabel(), "100 %");
  EXPECT_EQ(frame->editor()->StyleGetBackground(0), *wxWHITE);
  EXPECT_EQ(statusBar(0), "");
  keys.Char('x');
  EXPECT_TRUE(WaitFor([&] { return frame->editor()->GetValue().Contains("x"); }));
  prompter.answerMessage(prompts::Answer::Discard);  // Exit asks about the edit
}

// A run that ended with the GRS flag set: the next run's first GRS line is
// a hit of that run.
TEST_F(RunCommandsTest, GrsHitsOfTwoRunsInARow) {
  run("dwell 0.6\n100\ngrs\n200\n");
  ASSERT_TRUE(WaitFor([&] { return !frame->generator().runGoing(); }, std::chrono::seconds(5)));
  sendCommand(frame, ID_GRS_HITS);
  EXPECT_EQ(frame->editor()->GetValue(), "duty 50.0\n200.000\n\n");
  run("dwell 0.6\ngrs\n300\n");
  ASSERT_TRUE(WaitFor([&] { return !frame->generator().runGoing(); }, std::chrono::seconds(5)));
  sendCommand(frame, ID_GRS_HITS);
  EXPECT_EQ(frame->editor()->GetValue(), "duty 50.0\n300.000\n\n");
  EXPECT_TRUE(prompter.asked.empty());
  prompter.answerMessage(prompts::Answer::Discard);  // Exit asks about the hits
}

TEST_F(RunCommandsTest, ExitDuringARunStopsTheGeneratorFirst) {
  run("dwell 60\n1000\n");
  ASSERT_TRUE(labelIs(frame->pages().stateLabel, "Status          : Running  line 2"));
  // A generator that trickles its reply would hold a poll for many seconds.
  vornsim::Fault slow{};
  slow.kind = vornsim::FaultKind::SlowReply;
  slow.command = 0x01;
  slow.times = -1;
  slow.delayMs = 400;
  sim.addFault(slow);
  WaitFor([] { return false; }, std::chrono::milliseconds(300));
  sim.clearReceived();
  const auto start = std::chrono::steady_clock::now();
  closeFrame(frame);
  frame = nullptr;
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_LT(took, std::chrono::milliseconds(1500));
  EXPECT_EQ(countOf(wire(10), 0x02), 10u);
  EXPECT_FALSE(sim.programRunning());
}

// The executing line is selected and marked in the margin, and the mark follows
// the run from line to line, on a text whose characters before it take more
// than one byte and whose lines end in CR LF; the mark goes when the run ends.
TEST_F(RunCommandsTest, ExecutingLineMarkFollowsTheRun) {
  run(wxString::FromUTF8("# Grüße, 5 µs é\r\ndwell 1\r\n1000\r\n2000\r\n"));
  auto markedLines = [&] {
    std::vector<int> lines;
    for (int line = 0; line < frame->editor()->GetLineCount(); ++line)
      if (frame->editor()->MarkerGet(line) & (1 << ProgramEditor::RUN_MARKER))
        lines.push_back(line);
    return lines;
  };
  ASSERT_TRUE(labelIs(frame->pages().stateLabel, "Status          : Running  line 3"));
  EXPECT_EQ(frame->editor()->GetSelectedText(), "1000");
  EXPECT_EQ(markedLines(), std::vector<int>{2});
  ASSERT_TRUE(labelIs(frame->pages().stateLabel, "Status          : Running  line 4"));
  EXPECT_EQ(frame->editor()->GetSelectedText(), "2000");
  EXPECT_EQ(markedLines(), std::vector<int>{3});
  ASSERT_TRUE(WaitFor([&] { return frame->editor()->IsEditable(); }, std::chrono::seconds(4)));
  EXPECT_TRUE(markedLines().empty());
  EXPECT_EQ(frame->editor()->GetSelectedText(), "");
}

// The run log keeps every changed status of the current run; Save Run Log
// writes it as CSV (".csv" added under the CSV filter). An empty log says so.
TEST_F(RunCommandsTest, RunLogIsSavedAsCsv) {
  sendCommand(frame, ID_SAVE_RUN_LOG);
  ASSERT_EQ(prompter.asked.size(), 1u);
  expectMessage(prompter.asked[0], "The run log is empty: it fills during a monitored run.",
                "Save Run Log", prompts::Icon::Information);
  prompter.asked.clear();

  run("dwell 0.6\n1000\nduty 20\n2000\n");
  ASSERT_TRUE(
      WaitFor([&] { return label(frame->pages().stateLabel) == "Status          : Stopped"; },
              std::chrono::seconds(5)));
  prompter.answerFiles({folder / "session"});
  sendCommand(frame, ID_SAVE_RUN_LOG);
  ASSERT_EQ(prompter.asked.size(), 1u);
  EXPECT_EQ(prompter.asked[0].files.defaultName, "run-log.csv");
  // The status bar says where it went.
  EXPECT_EQ(frame->GetStatusBar()->GetStatusText(0),
            "Run log saved to " + (folder / "session.csv"));
  const std::string csv = fileBytes(folder / "session.csv");
  const std::string header =
      "time,status,A Hz,A duty %,B Hz,B duty %,C Hz,D Hz,E Hz,F Hz,F duty %,outage\n";
  ASSERT_EQ(csv.substr(0, header.size()), header);
  std::vector<std::string> lines;  // without their time stamps
  for (std::size_t at = header.size(); at < csv.size();) {
    const std::size_t end = csv.find('\n', at);
    lines.push_back(csv.substr(at + 24, end - at - 24));
    at = end + 1;
  }
  const std::vector<std::string> expected = {
      "Running  line 2,1000.000,50.0,,,,,,,,",
      "Running  line 4,2000.000,20.0,,,,,,,,",
      "Stopped,,,,,,,,,,",
  };
  EXPECT_EQ(lines, expected);

  // A file there under the chosen name is asked about first; No (the
  // default) keeps it byte for byte.
  putFile(folder / "kept.csv", "time,kept\r\n");
  prompter.asked.clear();
  prompter.answerFiles({folder / "kept"});
  prompter.answerMessage(prompts::Answer::Cancel);
  prompter.cancelFiles();
  sendCommand(frame, ID_SAVE_RUN_LOG);
  ASSERT_EQ(prompter.asked.size(), 3u);
  EXPECT_EQ(prompter.asked[1].text, "Replace the file " + (folder / "kept.csv") +
                                        "?\nA file of this name is there already: replacing "
                                        "it overwrites what it holds.");
  EXPECT_EQ(prompter.asked[1].title, "Save Run Log");
  EXPECT_EQ(prompter.asked[1].buttons, prompts::Buttons::YesNo);
  EXPECT_EQ(fileBytes(folder / "kept.csv"), "time,kept\r\n");
  prompter.answerFiles({folder / "kept.csv"});
  prompter.answerMessage(prompts::Answer::Ok);
  sendCommand(frame, ID_SAVE_RUN_LOG);
  EXPECT_EQ(fileBytes(folder / "kept.csv").substr(0, header.size()), header);
}

// Comments are never sent: a character the generator cannot take holds a run
// back only where it would be sent, and the block on the wire has no trace of
// the comments.
TEST_F(RunCommandsTest, ACharacterTheGeneratorCannotTakeMattersOnlyOutsideComments) {
  frame->editor()->SetValue(
      wxString::FromUTF8("# 5 \xE2\x82\xAC tone\ndwell 60 # \xE2\x82\xAC\n1000\n"));
  sim.clearReceived();
  sendCommand(frame, ID_RUN_STAND_ALONE);
  const Bytes started = wire(1);
  ASSERT_FALSE(started.empty());
  EXPECT_EQ(started.back(), 0x10);
  EXPECT_TRUE(sim.programRunning());
  const std::vector<std::uint8_t> payload = sim.lastProgramBlockPayload();
  EXPECT_EQ(std::string(payload.begin(), payload.end()), std::string("\ndwell 60 \n1000\n") + '\0');
  EXPECT_TRUE(prompter.asked.empty());
  sendCommand(frame, ID_STOP);
  ASSERT_TRUE(WaitFor([&] { return !sim.programRunning(); }));

  frame->editor()->SetValue(wxString::FromUTF8("# tone\ndwell 60\n1000 \xE2\x82\xAC\n"));
  sim.clearReceived();
  sendCommand(frame, ID_RUN_STAND_ALONE);
  ASSERT_EQ(prompter.asked.size(), 1u);
  EXPECT_EQ(prompter.asked[0].text,
            "Line 3 holds a character that the generator cannot take (only single-byte "
            "characters can be sent). Nothing was sent.");
  EXPECT_FALSE(sim.programRunning());
  EXPECT_EQ(countOf(wire(1), 0x10), 0u);
}

}  // namespace
