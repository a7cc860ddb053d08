// Run and Run Stand Alone against the simulated generator: the exact bytes on
// the wire, what the editor and the poller's record look like afterwards, and
// every message of the failure paths.
#include "run/run_program.h"

#include <gtest/gtest.h>

#include <string>

#include "../device/sim_line.h"
#include "../gui/scripted_prompter.h"
#include "program/line_table.h"
#include "program/program_text.h"
#include "run/grs_hits.h"
#include "run/poll_cycle.h"

namespace {

using namespace simline;
using vornsim::FaultKind;

struct FakeEditor : RunEditor {
  explicit FakeEditor(std::string text) : content(std::move(text)) {}
  void focus() override { ++focused; }
  std::string text() override {
    ++copies;
    return content;
  }
  std::uint64_t textBytes() override { return bytes ? bytes : content.size(); }
  void setEditable(bool value) override { editable = value; }
  std::string content;
  std::uint64_t bytes = 0;  // the length told, when not the content's
  int focused = 0;
  int copies = 0;
  bool editable = true;
};

struct RunTest : ::testing::Test {
  void SetUp() override {
    ASSERT_TRUE(line.started) << line.sim.lastError();
    ASSERT_TRUE(allocateLineTable(lines));
  }

  CommandOutcome run(FakeEditor& editor, bool standAlone = false,
                     const std::function<bool()>& mayStart = {}) {
    return runProgram(line.device, poller, editor, &lines, standAlone, mayStart);
  }
  void expectOnlyMessage(const std::string& text, const std::string& title = "Error") {
    ASSERT_EQ(prompter.asked.size(), 1u);
    expectMessage(prompter.asked[0], text, title, prompts::Icon::Information);
  }

  SimLine line;
  LineTable lines;
  GrsHitList hits;
  PollCycle poller{&line.device, nullptr, &hits};
  ScriptedPrompter prompter;
};

TEST_F(RunTest, MonitoredRunSendsStopInfoProgramAndStart) {
  hits.hitCount = 3;
  poller.control4Request = 1;
  poller.control7Request = 1;
  FakeEditor editor("# demo\nDWELL 1\n1000 # a\n");
  run(editor);
  const Bytes expected =
      WAKE_UP + repeat(0x02, 7) + infoQuery() + programBlock("\ndwell 1\n1000 \n") + Bytes{0x0B};
  EXPECT_EQ(line.wire(expected), expected);
  EXPECT_TRUE(prompter.asked.empty());
  EXPECT_EQ(poller.isRunning.load(), 1);
  EXPECT_EQ(poller.replyLength.load(), 92);  // firmware version 18
  EXPECT_EQ(poller.control4Request.load() + poller.control7Request.load(), 0);
  EXPECT_EQ(hits.hitCount, 0);
  EXPECT_FALSE(editor.editable);
  EXPECT_GE(editor.focused, 1);
  EXPECT_EQ(line.device.isOpen, 0);
  EXPECT_EQ(lines.lineCount, 4);  // indexed with its comments
  EXPECT_TRUE(line.sim.monitoredRun());
}

TEST_F(RunTest, StandAloneRunStartsWith0x10AndIsNotPolled) {
  vornsim::Config config;
  config.firmwareVersion = 17;
  line.sim.setConfig(config);
  FakeEditor editor("100\n");
  run(editor, true);
  const Bytes expected =
      WAKE_UP + repeat(0x02, 7) + infoQuery() + programBlock("100\n") + Bytes{0x10};
  EXPECT_EQ(line.wire(expected), expected);
  EXPECT_EQ(poller.isRunning.load(), 0);
  EXPECT_EQ(poller.replyLength.load(), 62);
  // Nothing polls it: the text may be edited while it runs; Stop ends it.
  EXPECT_TRUE(editor.editable);
  EXPECT_EQ(poller.standAloneRun.load(), 1);
  EXPECT_TRUE(line.sim.programRunning());
  EXPECT_FALSE(line.sim.monitoredRun());
}

// The user stopped while the program was sent: it is not started.
TEST_F(RunTest, RunThatMayNotStartSendsNoStartByte) {
  for (const bool standAlone : {false, true}) {
    SCOPED_TRACE(standAlone);
    line.sim.clearReceived();
    FakeEditor editor("dwell 60\n100\n");
    int asked = 0;
    EXPECT_EQ(run(editor, standAlone, [&asked] { return ++asked < 0; }), CommandOutcome::Cancelled);
    EXPECT_EQ(asked, 1);
    const Bytes expected =
        WAKE_UP + repeat(0x02, 7) + infoQuery() + programBlock("dwell 60\n100\n");
    EXPECT_EQ(line.wire(expected), expected);  // no 0x0B or 0x10
    EXPECT_FALSE(line.sim.programRunning());
    EXPECT_EQ(poller.isRunning.load(), 0);
    EXPECT_TRUE(editor.editable);
    EXPECT_EQ(line.device.isOpen, 0);
  }
}

// A text larger than a program can be is refused before it is copied.
TEST_F(RunTest, TooLargeATextIsRefusedUnread) {
  FakeEditor editor("100\n");
  editor.bytes = MAX_PROGRAM_BYTES + 1;
  EXPECT_EQ(run(editor), CommandOutcome::Failed);
  expectOnlyMessage(
      "The program is too large to send: 67108865 bytes, and at most 67108864 (64 MB) can be "
      "sent. Nothing was sent.");
  EXPECT_EQ(editor.copies, 0);
  EXPECT_TRUE(editor.editable);
  EXPECT_EQ(line.device.isOpen, 0);
  EXPECT_EQ(line.sim.lastProgramBlockPayload().size(), 0u);
}

TEST_F(RunTest, OneCommentWithoutLineEndSendsNoBlockButStarts) {
  FakeEditor editor("# nothing");
  run(editor);
  const Bytes expected = WAKE_UP + repeat(0x02, 7) + infoQuery() + Bytes{0x0B};
  EXPECT_EQ(line.wire(expected), expected);
  EXPECT_TRUE(prompter.asked.empty());
  EXPECT_EQ(poller.isRunning.load(), 1);
}

TEST_F(RunTest, ProgramLongerThanTheLineIndexIsSentWhole) {
  std::string text;
  for (int i = 0; i < 70000; ++i) text += "# line\n" + std::to_string(i) + "\n";
  FakeEditor editor(text);
  run(editor);
  line.wire(200000);
  EXPECT_TRUE(prompter.asked.empty());
  std::string expected;
  for (int i = 0; i < 70000; ++i) expected += "\n" + std::to_string(i) + "\n";
  const std::vector<std::uint8_t> payload = line.sim.lastProgramBlockPayload();
  ASSERT_EQ(payload.size(), expected.size() + 1);
  EXPECT_EQ(std::string(payload.begin(), payload.end() - 1), expected);
  EXPECT_EQ(lines.lineCount, 65535);  // indexed as far as the table holds
  EXPECT_EQ(poller.isRunning.load(), 1);
}

TEST_F(RunTest, EditorTextThatCannotBeSent) {
  struct Case {
    const char* name;
    std::string text;
    std::string message;
  } cases[] = {
      {"empty", "", "Type or open program first"},
      {"no single-byte form", "100\n200 \xE2\x82\xAC\n",
       "Line 2 holds a character that the generator cannot take (only single-byte characters "
       "can be sent). Nothing was sent."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    line.sim.clearReceived();
    prompter.asked.clear();
    FakeEditor editor(c.text);
    run(editor);
    // The generator was reached before the text was looked at.
    const Bytes expected = WAKE_UP + repeat(0x02, 7) + infoQuery();
    EXPECT_EQ(line.wire(expected), expected);
    expectOnlyMessage(c.message);
    EXPECT_TRUE(editor.editable);
    EXPECT_EQ(line.device.isOpen, 0);
    EXPECT_EQ(poller.isRunning.load(), 0);
  }
}

TEST_F(RunTest, RefusedProgramBlock) {
  line.sim.addFault(fault(FaultKind::Refuse, 0x0D));
  FakeEditor editor("100\n");
  run(editor);
  const Bytes expected = WAKE_UP + repeat(0x02, 7) + infoQuery() + programBlock("100\n");
  EXPECT_EQ(line.wire(expected), expected);  // and no start byte
  expectOnlyMessage("Error writing USB      ");
  EXPECT_TRUE(editor.editable);
  EXPECT_EQ(line.device.isOpen, 0);
  EXPECT_EQ(poller.isRunning.load(), 0);
}

TEST_F(RunTest, SilentGeneratorIsAskedTenTimes) {
  line.device.readTimeoutMs = 50;
  line.sim.addFault(fault(FaultKind::Silence, 0x08, -1));
  FakeEditor editor("100\n");
  run(editor);
  const Bytes wire = line.wire(40);
  EXPECT_EQ(std::count(wire.begin(), wire.end(), 0x08), 10);
  EXPECT_EQ(std::count(wire.begin(), wire.end(), 0x0D), 0);
  expectOnlyMessage("Cannot get attention.   Status:0     ", "Run");
  EXPECT_EQ(line.device.isOpen, 0);
  EXPECT_TRUE(editor.editable);
}

TEST_F(RunTest, DeviceInformationThatIsNotValidIsNoAnswer) {
  // Inverted bytes: magic number e6fae699, and a firmware version byte (0xED)
  // that would choose the long status reply.
  line.sim.addFault(fault(FaultKind::GarbledReply, 0x05));
  poller.replyLength = 62;
  FakeEditor editor("100\n");
  run(editor);
  const Bytes expected = WAKE_UP + repeat(0x02, 7) + infoQuery();
  EXPECT_EQ(line.wire(expected), expected);  // no program block, no start byte
  expectOnlyMessage(
      "No valid answer: the device information record is not valid (magic number e6fae699).     ",
      "Run");
  EXPECT_EQ(poller.replyLength.load(), 62);
  EXPECT_EQ(poller.isRunning.load(), 0);
  EXPECT_TRUE(editor.editable);
  EXPECT_EQ(line.device.isOpen, 0);
}

TEST_F(RunTest, NoGeneratorOrARunningOne) {
  poller.isRunning = 1;
  FakeEditor editor("100\n");
  run(editor);
  expectOnlyMessage("Allready Running, use stop");
  poller.isRunning = 0;
  EXPECT_TRUE(line.sim.received().empty());

  prompter.asked.clear();
  line.sim.unplug();
  run(editor);
  expectOnlyMessage("Cannot open device    ");
  EXPECT_EQ(line.device.isOpen, 0);
}

}  // namespace
