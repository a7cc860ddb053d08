// Device Info and Key pad status against the simulated generator: the exact
// bytes on the wire, what reaches the window and in which order, the retries
// and every message of the failure paths; the device is closed on each.
#include "maintenance/device_inspection.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../device/sim_line.h"
#include "../gui/scripted_prompter.h"
#include "recording_window.h"
#include "sim/wire_records.h"

namespace {

using namespace simline;
using vornsim::FaultKind;

const Bytes STOP = repeat(0x02, 10);

struct InspectionTest : ::testing::Test {
  void SetUp() override { ASSERT_TRUE(line.started) << line.sim.lastError(); }

  void expectOnlyMessage(const std::string& text, const std::string& title) {
    ASSERT_EQ(prompter.asked.size(), 1u);
    expectMessage(prompter.asked[0], text, title, prompts::Icon::Information);
  }

  SimLine line;
  ScriptedPrompter prompter;
  RecordingWindow window;
};

TEST_F(InspectionTest, DeviceInfoStopsQueriesAndShowsTheLongForm) {
  EXPECT_EQ(showDeviceInfo(line.device, window), CommandOutcome::Done);
  const Bytes expected = WAKE_UP + STOP + Bytes{0x08, 0x05};
  EXPECT_EQ(line.wire(expected), expected);
  EXPECT_TRUE(prompter.asked.empty());
  EXPECT_EQ(window.log, (std::vector<std::string>{"font 10", "text", "page 2"}));
  // The simulator's defaults: model 2, magic 19051966, no files stored.
  EXPECT_EQ(window.messageText,
            "Model:  Drin\nFirmware Ver: 18\nBIOS Ver:3\nLast error:  0\nFlash errors: 0\n"
            "USB errors: 0\nMagic number: 19051966\nSerial: 1234\nFirmware CRC: beef\n"
            "Firmware size: 123456\nNum files: 0\nFree pages: 2000");
  EXPECT_EQ(line.device.isOpen, 0);
}

TEST_F(InspectionTest, GarbledRecordIsShownAsNotValidAndIsNoAnswer) {
  // Every byte inverted: the magic number is e6fae699.
  line.sim.addFault(fault(FaultKind::GarbledReply, 0x05));
  DeviceInfo record;
  EXPECT_EQ(showDeviceInfo(line.device, window, &record), CommandOutcome::NoAnswer);
  const Bytes expected = WAKE_UP + STOP + Bytes{0x08, 0x05};
  EXPECT_EQ(line.wire(expected), expected);  // one query: it was answered
  EXPECT_TRUE(prompter.asked.empty());
  EXPECT_EQ(window.log, (std::vector<std::string>{"font 10", "text", "page 2"}));
  EXPECT_EQ(window.messageText,
            "Model:  Unknown\nLast error:  65535\n\nNot a valid device information record: its "
            "magic number is e6fae699, not 19051966.");
  EXPECT_FALSE(record.valid());
  EXPECT_EQ(line.device.isOpen, 0);
}

TEST_F(InspectionTest, KeypadStatusSendsItsExtraStopByteAndRepaints) {
  vornsim::Config config;
  config.keypadError = 0xFFFFFFFF;
  config.keys[3] = {120, 100, 7, 0xFF};
  line.sim.setConfig(config);
  showKeypadStatus(line.device, window);
  const Bytes expected = WAKE_UP + STOP + Bytes{0x02, 0x08, 0x0F};
  EXPECT_EQ(line.wire(expected), expected);
  EXPECT_TRUE(prompter.asked.empty());
  EXPECT_EQ(window.log, (std::vector<std::string>{"font 8", "text", "page 2", "repaint"}));
  EXPECT_NE(window.messageText.find("\n3\tfff8f8fc\t\t17\t120\t100\t\t-20\t7\n"), std::string::npos)
      << window.messageText;
  EXPECT_EQ(line.device.isOpen, 0);
}

TEST_F(InspectionTest, FailedTriesOpenAgainWithTheWakeUp) {
  // The first two attention bytes get no answer; the third try reads.
  line.device.readTimeoutMs = 50;
  line.sim.addFault(fault(FaultKind::Silence, 0x08, 2));
  showDeviceInfo(line.device, window);
  const Bytes expected =
      WAKE_UP + STOP + Bytes{0x08} + WAKE_UP + Bytes{0x08} + WAKE_UP + Bytes{0x08, 0x05};
  EXPECT_EQ(line.wire(expected), expected);
  EXPECT_TRUE(prompter.asked.empty());
  EXPECT_EQ(window.log, (std::vector<std::string>{"font 10", "text", "page 2"}));
  EXPECT_EQ(window.keptAlive, 2);
  EXPECT_EQ(line.device.isOpen, 0);
}

TEST_F(InspectionTest, ShortKeypadReplyIsTriedAgain) {
  line.sim.addFault(fault(FaultKind::ShortReply, 0x0F, 1, 40));
  line.device.readTimeoutMs = 50;
  showKeypadStatus(line.device, window);
  const Bytes expected =
      WAKE_UP + STOP + Bytes{0x02, 0x08, 0x0F} + WAKE_UP + Bytes{0x02, 0x08, 0x0F};
  EXPECT_EQ(line.wire(expected), expected);
  EXPECT_TRUE(prompter.asked.empty());
  EXPECT_EQ(window.log, (std::vector<std::string>{"font 8", "text", "page 2", "repaint"}));
  EXPECT_EQ(line.device.isOpen, 0);
}

// Every attention handshake fails: ten tries, each on a new opening, then the
// link failure message; the label keeps its text, the font is set all the same.
struct NoAttentionCase {
  const char* name;
  CommandOutcome (*command)(serDevice&, MaintenanceWindow&);
  Bytes firstTry;  // after the wake-up and the stop sequence
  Bytes laterTry;  // after each further wake-up
  const char* title;
  const char* font;
};

TEST_F(InspectionTest, EveryAttentionFailingGivesTheLinkFailureMessage) {
  const NoAttentionCase cases[] = {
      {"Device Info",
       [](serDevice& d, MaintenanceWindow& w) { return showDeviceInfo(d, w); },
       {0x08},
       {0x08},
       "Device Info",
       "font 10"},
      {"Key pad status",
       [](serDevice& d, MaintenanceWindow& w) { return showKeypadStatus(d, w); },
       {0x02, 0x08},
       {0x02, 0x08},
       "Key pad status",
       "font 8"},
  };
  for (const NoAttentionCase& c : cases) {
    SCOPED_TRACE(c.name);
    line.sim.clearReceived();
    prompter.asked.clear();
    window = RecordingWindow{};
    line.sim.addFault(fault(FaultKind::WrongAttention, 0x08, -1));
    c.command(line.device, window);
    line.sim.clearFaults();
    Bytes expected = WAKE_UP + STOP + c.firstTry;
    for (int i = 1; i < INSPECTION_TRIES; ++i) expected = expected + WAKE_UP + c.laterTry;
    EXPECT_EQ(line.wire(expected), expected);
    expectOnlyMessage("Cannot get attention.   Status:0     ", c.title);
    EXPECT_EQ(window.log, std::vector<std::string>{c.font});
    EXPECT_EQ(window.messageText, "earlier text");
    EXPECT_EQ(line.device.isOpen, 0);
  }
}

TEST_F(InspectionTest, MissingNodeSendsNothing) {
  line.sim.unplug();
  showDeviceInfo(line.device, window);
  expectOnlyMessage("Cannot open device file", "Error");
  EXPECT_EQ(window.log, std::vector<std::string>{"font 10"});

  prompter.asked.clear();
  window = RecordingWindow{};
  showKeypadStatus(line.device, window);
  expectOnlyMessage("Cannot open device     ", "Error");
  EXPECT_EQ(window.log, std::vector<std::string>{"font 8"});
  EXPECT_EQ(line.device.isOpen, 0);
  EXPECT_TRUE(line.sim.received().empty());
}

TEST_F(InspectionTest, GeneratorUnpluggedDuringTheQueriesIsGivenUp) {
  // The reply breaks off and the node goes: the tries that follow cannot open it.
  line.device.readTimeoutMs = 50;
  line.sim.addFault(fault(FaultKind::Unplug, 0x05, 1, 10));
  showDeviceInfo(line.device, window);
  expectOnlyMessage("Cannot open device file.   Status:0     ", "Device Info");
  EXPECT_EQ(window.log, std::vector<std::string>{"font 10"});
  EXPECT_EQ(line.device.isOpen, 0);
}

}  // namespace
