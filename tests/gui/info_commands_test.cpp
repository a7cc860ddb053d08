// Device Info, Key pad status and Delete AutoRun in the real window against
// the simulated generator: the text and font of the "Status messages" label,
// the page in front, the bytes on the wire, and the refusals while a
// monitored run is polled.
#include <gtest/gtest.h>
#include <wx/font.h>
#include <wx/notebook.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <chrono>

#include "app/command_ids.h"
#include "app/program_editor.h"
#include "run/ser_poller.h"
#include "sim_window.h"

namespace {

// Every command sequence these tests expect begins with these five bytes, and the run test also
// accepts them among the poller's traffic.
const SimWindowTest::Bytes WAKE_UP = {0x00, 0x15, 0x16, 0x17, 0x18};
// Parentheses matter here: they give ten bytes of 0x02, while braces would give just the two bytes
// 10 and 2.
const SimWindowTest::Bytes STOP(10, 0x02);

// Appends the parts in the order given, so an expected sequence reads as it goes over the wire;
// WAKE_UP, STOP and two command bytes make 5 + 10 + 2 = 17 bytes.
SimWindowTest::Bytes join(std::initializer_list<SimWindowTest::Bytes> parts) {
  SimWindowTest::Bytes all;
  for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

struct InfoCommandsTest : SimWindowTest {
  wxString messageText() const { return frame->pages().messageLabel->GetLabelText(); }
  void expectFixedFont(int points) const {
    const wxFont font = frame->pages().messageLabel->GetFont();
    EXPECT_EQ(font.GetPointSize(), points);
    EXPECT_TRUE(font.IsFixedWidth());
  }
};

TEST_F(InfoCommandsTest, DeviceInfoShowsTheLongFormOnTheStatusMessagesPage) {
  // Drops what start-up put on the wire, so the comparison below begins with this command's first
  // byte.
  sim.clearReceived();
  sendCommand(frame, ID_DEVICE_INFO);
  EXPECT_TRUE(prompter.asked.empty());
  const Bytes expected = join({WAKE_UP, STOP, {0x08, 0x05}});
  EXPECT_EQ(wire(expected.size()), expected);
  EXPECT_EQ(messageText(),
            "Model:  Drin\nFirmware Ver: 18\nBIOS Ver:3\nLast error:  0\nFlash errors: 0\n"
            "USB errors: 0\nMagic number: 19051966\nSerial: 1234\nFirmware CRC: beef\n"
            "Firmware size: 123456\nNum files: 0\nFree pages: 2000");
  expectFixedFont(10);
  EXPECT_EQ(frame->pages().notebook->GetSelection(), MESSAGE_PAGE);
  // The command has to leave the device closed again, on success as well as after a bad record.
  EXPECT_EQ(frame->generator().device().isOpen, 0);
}

TEST_F(InfoCommandsTest, DeviceInfoTellsARecordThatIsNotValid) {
  // Garbles one reply to 0x05, the last byte that Device Info sends.
  vornsim::Fault garbled{};
  garbled.kind = vornsim::FaultKind::GarbledReply;
  garbled.command = 0x05;
  garbled.times = 1;
  sim.addFault(garbled);
  sendCommand(frame, ID_DEVICE_INFO);
  EXPECT_TRUE(prompter.asked.empty());
  // The garbled values are the expected ones with every bit inverted: 0x19051966 becomes
  // 0xe6fae699, and a last error of 0 becomes 65535.
  EXPECT_EQ(messageText(),
            "Model:  Unknown\nLast error:  65535\n\nNot a valid device information record: its "
            "magic number is e6fae699, not 19051966.");
  EXPECT_EQ(frame->pages().notebook->GetSelection(), MESSAGE_PAGE);
  EXPECT_EQ(frame->generator().device().isOpen, 0);
}

TEST_F(InfoCommandsTest, KeypadStatusShowsTheTableInEightPoints) {
  sim.clearReceived();
  sendCommand(frame, ID_KEYPAD_STATUS);
  EXPECT_TRUE(prompter.asked.empty());
  const Bytes expected = join({WAKE_UP, STOP, {0x02, 0x08, 0x0F}});
  EXPECT_EQ(wire(expected.size()), expected);
  // The simulator's default keys: signal 500 + 10k, reference 520 + 10k, NDI k, status 1.
  const wxString text = messageText();
  EXPECT_TRUE(text.StartsWith("Key\tError\t\tStatus\tSignal\tReference\tDelta\tNDI\n")) << text;
  // For key 15 the signal is 500 + 150 = 650 and the reference 520 + 150 = 670, which leaves a
  // delta of 20.
  EXPECT_TRUE(text.EndsWith("\n15\t0\t\t1\t650\t670\t\t20\t15\n")) << text;
  expectFixedFont(8);
  EXPECT_EQ(frame->pages().notebook->GetSelection(), MESSAGE_PAGE);
  EXPECT_EQ(frame->generator().device().isOpen, 0);
}

TEST_F(InfoCommandsTest, EachCommandRefusesWhileARunIsPolled) {
  // A marker: a refused command that still wrote its result would replace this text, which is
  // checked at the end.
  frame->pages().messageLabel->SetLabelText("earlier");
  frame->editor()->SetValue("dwell 60\n1000\n");
  sendCommand(frame, ID_RUN);
  ASSERT_TRUE(WaitFor([&] { return frame->pages().stateLabel->GetLabel().Contains("Running"); }));
  // Taken before the refusals, since Device Info and Key pad status set sizes of their own (10 and
  // 8).
  const int fontPoints = frame->pages().messageLabel->GetFont().GetPointSize();
  sim.clearReceived();
  const std::pair<int, const char*> commands[] = {
      {ID_DEVICE_INFO, "Device Info"},
      {ID_KEYPAD_STATUS, "Key Stats"},
      {ID_DELETE_AUTORUN, "Auto run off"},
  };
  for (const auto& [id, title] : commands) {
    SCOPED_TRACE(title);
    // Forgets the previous command's message, so the count of one holds for each command by
    // itself.
    prompter.asked.clear();
    sendCommand(frame, id);
    ASSERT_EQ(prompter.asked.size(), 1u);
    expectMessage(prompter.asked[0], "Not available while running", title,
                  prompts::Icon::Information);
  }
  // Only the poller's own bytes went out: wake-ups and polls.
  WaitFor([] { return false; }, std::chrono::milliseconds(600));
  const Bytes bytes = sim.received();
  // Without this check the loop below would pass on an empty record, even if polling had stopped.
  EXPECT_FALSE(bytes.empty());
  for (const unsigned char byte : bytes) {
    // Bytes of the refused commands, such as 0x02, 0x05, 0x08 or 0x0C, are outside this set and
    // would fail here.
    EXPECT_TRUE(byte == 0x01 || std::find(WAKE_UP.begin(), WAKE_UP.end(), byte) != WAKE_UP.end())
        << int(byte);
  }
  EXPECT_EQ(messageText(), "earlier");
  EXPECT_EQ(frame->pages().messageLabel->GetFont().GetPointSize(), fontPoints);
  EXPECT_EQ(frame->pages().notebook->GetSelection(), 0);
  EXPECT_TRUE(sim.autorunPresent());
  EXPECT_TRUE(frame->generator().runGoing());
}

TEST_F(InfoCommandsTest, DeleteAutorunCancelledSendsNothingConfirmedDeletes) {
  sim.clearReceived();
  // The answer must be queued first, because sendCommand handles the command, question included,
  // before it returns.
  prompter.answerMessage(prompts::Answer::Cancel);
  sendCommand(frame, ID_DELETE_AUTORUN);
  ASSERT_EQ(prompter.asked.size(), 1u);
  EXPECT_EQ(prompter.asked[0].title, "Caution");
  EXPECT_EQ(prompter.asked[0].buttons, prompts::Buttons::OkCancel);
  // Gives bytes sent late the time to arrive before the record is expected to be empty.
  sim.waitIdle(300, 2000);
  EXPECT_TRUE(sim.received().empty());
  EXPECT_TRUE(sim.autorunPresent());

  // The cancelled question is forgotten, so entry 0 is the new caution and entry 1 the report of
  // the deletion.
  prompter.asked.clear();
  prompter.answerMessage(prompts::Answer::Ok);
  sendCommand(frame, ID_DELETE_AUTORUN);
  // The record needs no clearing, as the cancelled attempt sent nothing; 5 + 10 + 1 + 10 = 26
  // bytes are expected.
  const Bytes expected = join({WAKE_UP, STOP, {0x08}, Bytes(10, 0x0C)});
  EXPECT_EQ(wire(expected.size()), expected);
  ASSERT_EQ(prompter.asked.size(), 2u);
  expectMessage(prompter.asked[1], "Autorun deleted ok           ", " Deleted ",
                prompts::Icon::Information);
  EXPECT_FALSE(sim.autorunPresent());
  EXPECT_EQ(frame->generator().device().isOpen, 0);
}

}  // namespace
