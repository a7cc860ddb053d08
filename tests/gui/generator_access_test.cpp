// Which generator the window talks to, and that no other program talks to
// it meanwhile, in the real window against the simulated generator: a
// monitored run keeps the generator from every other program for its whole
// length, between its polls too; a generator that another program holds
// (util-linux's flock(1), a second process) gets nothing from the window's
// commands, which say who has it; the status bar names the generator that
// answered, also when the chosen one is not attached.
#include <gtest/gtest.h>
#include <wx/stattext.h>
#include <wx/statusbr.h>

#include <chrono>
#include <string>

#include "../shared/lock_holder.h"
#include "../shared/temp_folder.h"
#include "app/command_ids.h"
#include "app/program_editor.h"
#include "run/ser_poller.h"
#include "sim_window.h"

namespace {

using lockholder::otherProgramCanLock;

struct OneProgramTest : SimWindowTest {
  std::string node() const { return devices.path() + "/tty.usbserial-QZ0001"; }
  wxString generatorField() const { return frame->GetStatusBar()->GetStatusText(1); }
};

TEST_F(OneProgramTest, AMonitoredRunKeepsTheGeneratorUntilItEnds) {
  frame->editor()->SetValue("dwell 60\n1000\n");
  sendCommand(frame, ID_RUN);
  ASSERT_TRUE(frame->generator().runGoing());
  // From the moment Run returns, before the first poll.
  EXPECT_FALSE(otherProgramCanLock(node()));
  ASSERT_TRUE(WaitFor([&] { return frame->pages().stateLabel->GetLabel().Contains("Running"); }));
  // Tries spread over several poll cycles land between polls as well.
  for (int attempt = 0; attempt < 8; ++attempt) {
    WaitFor([] { return false; }, std::chrono::milliseconds(90));
    EXPECT_FALSE(otherProgramCanLock(node())) << attempt;
  }
  EXPECT_TRUE(sim.programRunning());
  EXPECT_TRUE(frame->generator().runGoing());

  sendCommand(frame, ID_STOP);
  ASSERT_TRUE(WaitFor([&] { return frame->editor()->IsEditable(); }));
  EXPECT_TRUE(WaitFor([&] { return otherProgramCanLock(node()); }));
  EXPECT_FALSE(sim.programRunning());
}

TEST_F(OneProgramTest, AGeneratorAnotherProgramHoldsGetsNothingAndItsHolderIsNamed) {
  lockholder::LockHolder holder(node());
  ASSERT_TRUE(holder.holding());
  const std::string inUse = "The generator is in use by another program (flock, process " +
                            std::to_string(holder.pid()) + ")";
  sim.clearReceived();
  frame->editor()->SetValue("dwell 60\n1000\n");
  const struct {
    int id;
    const char* name;
  } commands[] = {{ID_DEVICE_INFO, "Device Info"},
                  {ID_KEYPAD_STATUS, "Key pad status"},
                  {ID_RUN, "Run"},
                  {ID_RUN_STAND_ALONE, "Run Stand Alone"}};
  for (const auto& command : commands) {
    SCOPED_TRACE(command.name);
    prompter.asked.clear();
    sendCommand(frame, command.id);
    ASSERT_EQ(prompter.asked.size(), 1u);
    EXPECT_EQ(prompter.asked[0].text, inUse);
    EXPECT_EQ(prompter.asked[0].title, "Error");
    EXPECT_EQ(generatorField(), "Generator in use");
  }
  EXPECT_FALSE(frame->generator().runGoing());
  EXPECT_TRUE(frame->editor()->IsEditable());
  WaitFor([] { return false; }, std::chrono::milliseconds(300));
  EXPECT_TRUE(sim.received().empty());

  // Let go, the generator answers the window again.
  holder.letGo();
  prompter.asked.clear();
  sendCommand(frame, ID_DEVICE_INFO);
  EXPECT_TRUE(prompter.asked.empty());
  EXPECT_EQ(generatorField(), "Generator QZ0001 ready");
}

// The window's choice of generator is a preference (the first generator
// found answers when the chosen one is not attached): the status bar then
// names the generator that answered, not the chosen one.
struct ChosenElsewhereTest : SimWindowTest {
  void SetUp() override {
    std::filesystem::create_directories(folder / "bin");
    putFile(settingsPath(folder), "usbserial=QZ0002\n");
    SimWindowTest::SetUp();
  }
};

TEST_F(ChosenElsewhereTest, StatusBarNamesTheGeneratorThatAnswered) {
  ASSERT_STREQ(frame->generator().device().serialNumber, "QZ0002");
  sendCommand(frame, ID_DEVICE_INFO);
  EXPECT_TRUE(prompter.asked.empty());
  EXPECT_EQ(frame->GetStatusBar()->GetStatusText(1), "Generator QZ0001 ready");
}

}  // namespace
