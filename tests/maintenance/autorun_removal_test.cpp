// Delete AutoRun against the simulated generator: the confirmation, the exact
// bytes on the wire, each answer of the generator and every failure message;
// the device is closed before the closing message.
#include "maintenance/autorun_removal.h"

#include <gtest/gtest.h>

#include <string>

#include "../device/sim_line.h"
#include "../gui/scripted_prompter.h"

namespace {

using namespace simline;
using prompts::Icon;
using vornsim::FaultKind;

// A stop is ten 0x02 bytes. The delete command is one 0x08 followed by ten 0x0C, and the 0x0C
// bytes go out only after the generator has answered the 0x08 properly.
const Bytes STOP = repeat(0x02, 10);
const Bytes DELETE_COMMAND = Bytes{0x08} + repeat(0x0C, 10);

// Records whether the device was still open when each message was asked.
struct DeviceWatchingPrompter : ScriptedPrompter {
  // Holds a reference, not a copy, so the device must outlive the prompter and each message sees
  // its state at that moment.
  explicit DeviceWatchingPrompter(const serDevice& watched) : device(watched) {}
  prompts::Answer message(const std::string& text, const std::string& title, Icon icon,
                          prompts::Buttons buttons) override {
    // Noted before the scripted answer is given, so entry i belongs to question i in asked.
    openWhenAsked.push_back(device.isOpen);
    return ScriptedPrompter::message(text, title, icon, buttons);
  }
  const serDevice& device;
  std::vector<int> openWhenAsked;
};

struct AutorunTest : ::testing::Test {
  void SetUp() override { ASSERT_TRUE(line.started) << line.sim.lastError(); }

  // Confirms with OK, runs the command, and checks the confirmation.
  void confirmAndDelete() {
    // The answer has to be queued first, because deleteAutorun asks its question before it
    // returns.
    prompter.answerMessage(prompts::Answer::Ok);
    deleteAutorun(line.device);
    // A failed ASSERT leaves only this helper, not the test that called it; it guards the access
    // to asked[0] below.
    ASSERT_GE(prompter.asked.size(), 1u);
    const Question& q = prompter.asked[0];
    EXPECT_EQ(q.text,
              "This will delete the autorun file on your generator       \n\n\nAre you sure you "
              "want to do this?");
    EXPECT_EQ(q.title, "Caution");
    EXPECT_EQ(q.icon, Icon::Warning);
    EXPECT_EQ(q.buttons, prompts::Buttons::OkCancel);
  }
  void expectClosingMessage(const std::string& text, const std::string& title, Icon icon) {
    ASSERT_EQ(prompter.asked.size(), 2u);
    expectMessage(prompter.asked[1], text, title, icon);
    // Two zeros: the device was closed at the confirmation, before it was ever opened, and closed
    // again by the closing message.
    EXPECT_EQ(prompter.openWhenAsked, (std::vector<int>{0, 0}));
    EXPECT_EQ(line.device.isOpen, 0);
  }

  // Declared before the prompter, which binds to line.device; members are built in this order and
  // destroyed in reverse.
  SimLine line;
  DeviceWatchingPrompter prompter{line.device};
};

TEST_F(AutorunTest, DeletedWhenTheGeneratorAnswersK) {
  ASSERT_TRUE(line.sim.autorunPresent());
  confirmAndDelete();
  const Bytes expected = WAKE_UP + STOP + DELETE_COMMAND;
  EXPECT_EQ(line.wire(expected), expected);
  expectClosingMessage("Autorun deleted ok           ", " Deleted ", Icon::Information);
  EXPECT_FALSE(line.sim.autorunPresent());
}

TEST_F(AutorunTest, AnyOtherAnswerOrNoneIsAFailure) {
  const struct {
    const char* name;
    bool autorunPresent;
    FaultKind fault;
  } cases[] = {
      {"refused (6B): no autorun file", false, FaultKind::Silence},
      {"no answer", true, FaultKind::Silence},
      {"another byte", true, FaultKind::GarbledReply},
  };
  // 40 reads of a silent line: kept short here.
  line.device.readTimeoutMs = 100;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    line.sim.setAutorunPresent(c.autorunPresent);
    // One fixture serves all cases, so bytes, questions and open states of the last case are
    // dropped; expectClosingMessage counts exactly two of each.
    line.sim.clearReceived();
    prompter.asked.clear();
    prompter.openWhenAsked.clear();
    // Without an autorun file the simulator refuses by itself, so the fault named in the first row
    // is not used.
    if (c.autorunPresent) line.sim.addFault(fault(c.fault, 0x0C));
    confirmAndDelete();
    const Bytes expected = WAKE_UP + STOP + DELETE_COMMAND;
    EXPECT_EQ(line.wire(expected), expected);
    expectClosingMessage("Error deleting autorun           ", " Error ", Icon::Error);
  }
}

TEST_F(AutorunTest, CancelSendsNothing) {
  prompter.answerMessage(prompts::Answer::Cancel);
  deleteAutorun(line.device);
  EXPECT_EQ(prompter.asked.size(), 1u);
  // Waits for the line to settle, so that bytes sent by mistake would have arrived before the
  // check for none.
  line.sim.waitIdle(100, 1000);
  EXPECT_TRUE(line.sim.received().empty());
  EXPECT_TRUE(line.sim.autorunPresent());
  EXPECT_EQ(line.device.isOpen, 0);
}

TEST_F(AutorunTest, NoAttentionSendsNoDeleteCommand) {
  line.sim.addFault(fault(FaultKind::WrongAttention, 0x08));
  confirmAndDelete();
  // The exchange ends at the lone 0x08: a wrong answer to it keeps back the ten 0x0C, so the
  // autorun file survives.
  const Bytes expected = WAKE_UP + STOP + Bytes{0x08};
  EXPECT_EQ(line.wire(expected), expected);
  expectClosingMessage("Device does not respond     ", "Error", Icon::Error);
  EXPECT_TRUE(line.sim.autorunPresent());
}

TEST_F(AutorunTest, MissingNodeIsToldAfterTheConfirmation) {
  // Unplugged before the command starts, yet the confirmation still comes first: opening the
  // device is tried only after OK.
  line.sim.unplug();
  confirmAndDelete();
  expectClosingMessage("Cannot open device     ", "Error", Icon::Error);
}

}  // namespace
