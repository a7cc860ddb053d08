// The Properties command: choosing the generator by the USB serial number of
// an attached adapter, kept in the window, the device record, the settings
// file and the status bar.
#include <gtest/gtest.h>
#include <wx/statusbr.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "../device/pty_fixture.h"
#include "app/command_ids.h"
#include "gui_test.h"
#include "run/ser_poller.h"
#include "scripted_prompter.h"

namespace {

struct PropertiesTest : MainWindowTest {
  TempFolder devices;
  testpty::Pty pty;

  void SetUp() override {
    ::setenv("VORN_DEVICE_DIR", devices.path().c_str(), 1);
    MainWindowTest::SetUp();
  }
  void TearDown() override {
    MainWindowTest::TearDown();
    ::unsetenv("VORN_DEVICE_DIR");
  }
  // A node that would open: a link to a terminal (a plain file is no adapter).
  void attach(const std::string& serial) {
    std::filesystem::create_symlink(pty.slavePath(), devices / ("tty.usbserial-" + serial));
  }
  wxString field2() const { return frame->GetStatusBar()->GetStatusText(2); }
  void expectChoiceDialog(const std::vector<std::string>& choices) {
    ASSERT_EQ(prompter.asked.size(), 1u);
    const Question& q = prompter.asked[0];
    EXPECT_EQ(q.kind, Question::Choice);
    EXPECT_EQ(q.text, "Please select the USB serial number for the generator you want to control.");
    EXPECT_EQ(q.title, "Select USB Serial number");
    EXPECT_EQ(q.choices, choices);
  }
};

TEST_F(PropertiesTest, ChosenSerialGoesToWindowDeviceSettingsAndStatusBar) {
  attach("QZ0001");
  attach("QZ0002");
  attach("AB0003");  // not a generator's adapter
  prompter.answerChoice(1);
  sendCommand(frame, ID_PROPERTIES);

  std::vector<std::string> offered = prompter.asked.at(0).choices;
  // The attached generators, then a generator on the network.
  ASSERT_EQ(offered.size(), 3u);
  EXPECT_EQ(offered.back(), "Network generator...");
  offered.pop_back();
  std::sort(offered.begin(), offered.end());  // directory order is the file system's
  EXPECT_EQ(offered, (std::vector<std::string>{"QZ0001", "QZ0002"}));
  const std::string chosen = prompter.asked.at(0).choices.at(1);
  EXPECT_EQ(frame->chosenSerial(), chosen);
  EXPECT_STREQ(frame->generator().device().serialNumber, chosen.c_str());
  EXPECT_EQ(field2(), " USB serial: " + chosen);
  EXPECT_NE(fileBytes(settingsPath(folder)).find("usbserial=" + chosen), std::string::npos);

  // It survives a restart: read back under "usbSerial".
  closeFrame(frame);
  frame = makeFrame(folder);
  EXPECT_EQ(frame->chosenSerial(), chosen);
  EXPECT_EQ(field2(), " USB serial: " + chosen);
}

// Only serial numbers that pick their adapter are offered: letters and digits,
// and at most 31 characters (what the device record keeps). Each one offered
// then picks its own node.
TEST_F(PropertiesTest, EveryOfferedSerialPicksItsAdapter) {
  const std::string longest = "QZ" + std::string(29, '7');  // 31 characters
  for (const std::string& serial :
       {std::string("QZ0001"), longest, "QZ" + std::string(30, '8'), std::string("QZ12-34"),
        std::string("QZ12.34"), std::string("QZ12_34")}) {
    attach(serial);
  }
  std::vector<std::string> offered;
  for (std::size_t i = 0;; ++i) {
    prompter.asked.clear();
    prompter.answerChoice(static_cast<int>(i));
    sendCommand(frame, ID_PROPERTIES);
    offered = prompter.asked.at(0).choices;
    ASSERT_EQ(offered.back(), "Network generator...");
    offered.pop_back();
    ASSERT_LT(i, offered.size());
    char node[512] = {};
    ASSERT_EQ(findPort(frame->generator().device(), node, sizeof node), 0);
    EXPECT_EQ(node, "tty.usbserial-" + offered[i]);
    EXPECT_EQ(frame->chosenSerial(), offered[i]);
    EXPECT_STREQ(frame->generator().device().serialNumber, offered[i].c_str());
    if (i + 1 == offered.size()) break;
  }
  std::sort(offered.begin(), offered.end());
  EXPECT_EQ(offered, (std::vector<std::string>{"QZ0001", longest}));
}

TEST_F(PropertiesTest, CancelChangesNothing) {
  attach("QZ0001");
  prompter.answerChoice(0, false);
  sendCommand(frame, ID_PROPERTIES);
  expectChoiceDialog({"QZ0001", "Network generator..."});
  EXPECT_EQ(frame->chosenSerial(), "");
  EXPECT_STREQ(frame->generator().device().serialNumber, "");
  EXPECT_EQ(field2(), "");
  EXPECT_FALSE(std::filesystem::exists(settingsPath(folder)));
}

// No generator attached: the list holds only the network entry; OK with
// nothing chosen stores an empty serial number.
TEST_F(PropertiesTest, OkOnAnEmptyListStoresAnEmptySerial) {
  setSerialNumber(frame->generator().device(), "QZ9999");
  prompter.answerChoice(-1);
  sendCommand(frame, ID_PROPERTIES);
  expectChoiceDialog({"Network generator..."});
  EXPECT_EQ(frame->chosenSerial(), "");
  EXPECT_STREQ(frame->generator().device().serialNumber, "");
  EXPECT_EQ(field2(), " USB serial: ");
  EXPECT_NE(fileBytes(settingsPath(folder)).find("usbserial="), std::string::npos);
}

TEST_F(PropertiesTest, LeavesAnOpenDeviceAlone) {
  frame->generator().device().isOpen = 1;
  frame->generator().device().fd = 12345;  // never used: the command must not touch the line
  prompter.answerChoice(-1);
  sendCommand(frame, ID_PROPERTIES);
  EXPECT_EQ(frame->generator().device().isOpen, 1);
  EXPECT_EQ(frame->generator().device().fd, 12345);
  frame->generator().device().isOpen = 0;
}

}  // namespace
