// The generator's state in field 1 of the status bar: no generator at start-up
// and when the generator choice finds none; with the simulated generator
// stopped by the start-up stop, ready after an answer, running with the line
// it reports, stand-alone, stopped, not found once it is unplugged, and back
// after that outage.
#include <gtest/gtest.h>
#include <wx/stattext.h>
#include <wx/statusbr.h>

#include <functional>

#include "app/command_ids.h"
#include "app/program_editor.h"
#include "gui_test.h"
#include "run/generator_state.h"
#include "run/ser_poller.h"
#include "scripted_prompter.h"
#include "sim_window.h"

namespace {

wxString generatorField(MyFrame* frame) {
  return frame->GetStatusBar()->GetStatusText(1);
}

bool fieldIs(MyFrame* frame, const wxString& text) {
  return WaitFor([&] { return generatorField(frame) == text; });
}

using NoGeneratorTest = MainWindowTest;

TEST_F(NoGeneratorTest, SaysSoAtStartUpAndWhenTheChoiceIsEmpty) {
  EXPECT_TRUE(fieldIs(frame, "No generator found"));
  frame->GetStatusBar()->SetStatusText("", 1);
  prompter.answerChoice(0, false);
  sendCommand(frame, ID_PROPERTIES);
  ASSERT_EQ(prompter.asked.size(), 1u);
  EXPECT_EQ(generatorField(frame), "No generator found");
}

struct GeneratorStateTest : SimWindowTest {
  void run(const wxString& program, int command) {
    frame->editor()->SetValue(program);
    sendCommand(frame, command);
  }
};

TEST_F(GeneratorStateTest, FollowsTheCommandsAndThePoller) {
  EXPECT_TRUE(fieldIs(frame, "Stopped"));  // the start-up stop went out
  sendCommand(frame, ID_DEVICE_INFO);
  EXPECT_EQ(generatorField(frame), "Generator QZ0001 ready");

  run("dwell 60\n1000\n2000\n", ID_RUN);
  EXPECT_TRUE(fieldIs(frame, "Running line 2"));
  sendCommand(frame, ID_STOP);
  EXPECT_TRUE(fieldIs(frame, "Stopped"));

  run("dwell 60\n1000\n", ID_RUN_STAND_ALONE);
  // Not polled: the window cannot tell when it ends, only when it started;
  // the note holds until the next action.
  EXPECT_TRUE(generatorField(frame).StartsWith("Stand-alone run started "))
      << generatorField(frame);
  sendCommand(frame, ID_FIND);
  EXPECT_EQ(generatorField(frame), "");
  run("dwell 60\n1000\n", ID_RUN_STAND_ALONE);
  sendCommand(frame, ID_STOP);
  EXPECT_TRUE(fieldIs(frame, "Stopped"));

  run("dwell 60\n1000\n", ID_RUN);
  ASSERT_TRUE(fieldIs(frame, "Running line 2"));
  sim.unplug();
  EXPECT_TRUE(fieldIs(frame, "No generator found"));
  ASSERT_TRUE(sim.replug());
  // What the generator ran while it was away is not known.
  EXPECT_TRUE(fieldIs(frame, "Running line 2 after an outage"));
  EXPECT_TRUE(prompter.asked.empty());
}

// The simulated generator's mark keeps a field of its own beside the state.
TEST_F(GeneratorStateTest, SimulationMarkBesideTheState) {
  ::setenv("VORN_SIMULATED", "1", 1);
  closeFrame(frame);
  frame = makeFrame(folder);
  ::unsetenv("VORN_SIMULATED");
  waitForStartupStop(frame);
  EXPECT_EQ(frame->GetStatusBar()->GetFieldsCount(), 4);
  EXPECT_EQ(frame->GetStatusBar()->GetStatusText(3), "Simulated generator");
  EXPECT_TRUE(fieldIs(frame, "Stopped"));
  // Both fields show their texts whole, the state's field as wide as the
  // state it shows now; the rest is left to field 0.
  wxStatusBar* bar = frame->GetStatusBar();
  using Kind = GeneratorState::Kind;
  GeneratorState states[4];
  states[0].kind = Kind::Ready;
  states[0].serial = "QZ0001";
  states[1].kind = Kind::NotFound;
  states[2].kind = Kind::Running;
  states[2].line = 65535;
  states[2].afterOutage = true;
  states[3].kind = Kind::Stopped;
  for (const GeneratorState& state : states) {
    const wxString text = wxString::FromUTF8(generatorStateText(state));
    SCOPED_TRACE(text.ToStdString());
    frame->runControls().showGenerator(state);
    ASSERT_EQ(generatorField(frame), text);
    wxRect rect, mark, rest;
    ASSERT_TRUE(bar->GetFieldRect(1, rect));
    EXPECT_GE(rect.width, bar->GetTextExtent(text).x + 8);
    ASSERT_TRUE(bar->GetFieldRect(3, mark));
    EXPECT_GE(mark.width, bar->GetTextExtent("Simulated generator").x + 8 + 20);  // and the grip
    ASSERT_TRUE(bar->GetFieldRect(0, rest));
    EXPECT_GE(rest.width, 150);
  }
}

// The chosen generator's serial number shows whole at the first-start width,
// beside the simulated generator's mark too, whether read at start or chosen.
TEST_F(NoGeneratorTest, SerialNumberFieldShowsTheWholeNumber) {
  for (const char* serial : {"QZ000001", "QZ9X8Y7W6V5U4T"}) {
    SCOPED_TRACE(serial);
    closeFrame(frame);
    putFile(settingsPath(folder), std::string("usbSerial=") + serial + "\n");
    ::setenv("VORN_SIMULATED", "1", 1);
    frame = makeFrame(folder);
    ::unsetenv("VORN_SIMULATED");
    waitForStartupStop(frame);
    ASSERT_EQ(frame->GetSize(), wxSize(640, 600));
    wxStatusBar* bar = frame->GetStatusBar();
    // With its label, or alone where the label would leave the notes too
    // little room.
    const wxString text = bar->GetStatusText(2);
    EXPECT_TRUE(text == wxString(" USB serial: ") + serial || text == serial) << text;
    wxRect rect;
    ASSERT_TRUE(bar->GetFieldRect(2, rect));
    EXPECT_GE(rect.width, bar->GetTextExtent(text).x + 8);
    // As the generator choice shows it.
    frame->showSerialNumber(wxString(serial) + "AB");
    ASSERT_TRUE(bar->GetFieldRect(2, rect));
    EXPECT_GE(rect.width, bar->GetTextExtent(bar->GetStatusText(2)).x + 8);
  }
}

// At the first-start width, with the simulated generator's mark and a
// generator on the network, the window's notes keep room for a note as long
// as the editor's read-only one: the generator's field then shows the address
// alone, whole, and the mark its short form. Wide, both show in full. (A
// longer state can still leave a note too little room: the toolkit then cuts
// it and shows it whole as the field's tip.)
TEST_F(NoGeneratorTest, NotesKeepTheirRoomBesideLongFields) {
  closeFrame(frame);
  const std::string address = "rfc2217://127.0.0.1:27456";
  putFile(settingsPath(folder), "address=" + address + "\n");
  ::setenv("VORN_SIMULATED", "1", 1);
  frame = makeFrame(folder);
  ::unsetenv("VORN_SIMULATED");
  waitForStartupStop(frame);
  wxStatusBar* bar = frame->GetStatusBar();
  GeneratorState stopped;
  stopped.kind = GeneratorState::Kind::Stopped;
  frame->runControls().showGenerator(stopped);
  const wxString note = "Read-only while the run is polled";
  frame->SetStatusText(note, 0);
  const auto whole = [bar](int field) {
    wxRect rect;
    return bar->GetFieldRect(field, rect) &&
           rect.width >= bar->GetTextExtent(bar->GetStatusText(field)).x + 8;
  };
  for (const int width : {640, 1280}) {
    SCOPED_TRACE(width);
    frame->SetSize(width, 600);
    ASSERT_TRUE(WaitFor([&] { return bar->GetSize().x > width - 20; }));
    WaitFor([] { return false; }, std::chrono::milliseconds(100));
    for (const int field : {0, 1, 2, 3}) {
      wxRect rect;
      bar->GetFieldRect(field, rect);
      EXPECT_TRUE(whole(field)) << "field " << field << ": " << rect.width << " pixels for "
                                << bar->GetTextExtent(bar->GetStatusText(field)).x;
    }
    EXPECT_EQ(bar->GetStatusText(2),
              width == 640 ? wxString(address) : wxString(" Network generator: " + address));
    EXPECT_EQ(bar->GetStatusText(3), width == 640 ? "Simulated" : "Simulated generator");
  }
}

// A note of an action holds until the next action (a command, an edit); the
// editor's read-only note while the editor is read-only. A note too long for
// its field is also a line of its own on the "Status messages" page.
TEST_F(NoGeneratorTest, NotesHoldUntilTheNextAction) {
  wxStatusBar* bar = frame->GetStatusBar();
  const struct {
    const char* action;
    std::function<void()> take;
  } actions[] = {
      {"Save As", [&] { prompter.cancelFiles(), sendCommand(frame, ID_SAVE_AS); }},
      {"Find", [&] { sendCommand(frame, ID_FIND); }},
      {"an edit", [&] { frame->editor()->AppendText("3000\n"); }},
  };
  for (const auto& action : actions) {
    SCOPED_TRACE(action.action);
    frame->editor()->SetValue("1000\n2000\n");
    prompter.answerText("99");
    sendCommand(frame, ID_GOTO_LINE);
    ASSERT_TRUE(bar->GetStatusText(0).StartsWith("Line 99 is past the end"));
    action.take();
    EXPECT_EQ(bar->GetStatusText(0), "");
  }
  // A state's note stays while the state lasts.
  frame->editor()->setEditable(false);
  ASSERT_EQ(bar->GetStatusText(0), "Read-only while the program is sent");
  sendCommand(frame, ID_FIND);
  EXPECT_EQ(bar->GetStatusText(0), "Read-only while the program is sent");
  frame->editor()->setEditable(true);
  EXPECT_EQ(bar->GetStatusText(0), "");

  const wxString longNote = "Run log saved to /" + wxString('x', 200) + "/run-log.csv";
  frame->showNote(longNote);
  EXPECT_EQ(bar->GetStatusText(0), longNote);
  EXPECT_TRUE(frame->pages().messageLabel->GetLabelText().EndsWith(longNote));
  frame->showNote("Short");
  EXPECT_FALSE(frame->pages().messageLabel->GetLabelText().EndsWith("Short"));
  frame->editor()->SetSavePoint();
}

}  // namespace
