// Upgrade Firmware and Prepare Firmware in the real window against the
// simulated generator: the questions, the "Status messages" page with its
// label and progress bar, the bytes on the wire, and the refusal while a
// monitored run is polled.
#include <gtest/gtest.h>
#include <unistd.h>
#include <wx/gauge.h>
#include <wx/notebook.h>
#include <wx/stattext.h>
#include <wx/statusbr.h>
#include <wx/textctrl.h>
#include <wx/toolbar.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "app/command_ids.h"
#include "app/program_editor.h"
#include "run/ser_poller.h"
#include "sim/wire_records.h"
#include "sim_window.h"

namespace {

using Bytes = SimWindowTest::Bytes;

// What the window showed while each question was up.
struct Seen {
  std::string label;
  bool progressShown = false;
  int progress = 0;
  int page = -1;
};

class WatchingPrompter : public ScriptedPrompter {
 public:
  prompts::Answer message(const std::string& text, const std::string& title, prompts::Icon icon,
                          prompts::Buttons buttons) override {
    if (frame) {
      seen.push_back({frame->pages().messageLabel->GetLabel().utf8_string(),
                      frame->pages().messageProgress->IsShown(),
                      frame->pages().messageProgress->GetValue(),
                      frame->pages().notebook->GetSelection()});
    }
    return ScriptedPrompter::message(text, title, icon, buttons);
  }
  MyFrame* frame = nullptr;
  std::vector<Seen> seen;
};

struct FirmwareCommandsTest : SimWindowTest {
  void SetUp() override {
    SimWindowTest::SetUp();
    std::filesystem::create_directories(folder / "bin/firmware");
    sim.clearReceived();
  }
  WatchingPrompter watcher;
};

TEST_F(FirmwareCommandsTest, UpgradeSendsTheImageBesideTheApplication) {
  watcher.frame = frame;
  Bytes body(20000);
  for (std::size_t i = 0; i < body.size(); ++i) body[i] = static_cast<unsigned char>(i % 251);
  const std::uint16_t crc = vornsim::crc16Xmodem(body);
  putFile(folder / "bin/firmware/vorn.bin",
          std::string{static_cast<char>(crc & 0xFF), static_cast<char>(crc >> 8)} +
              std::string(body.begin(), body.end()));
  watcher.answerMessage(prompts::Answer::Ok);
  watcher.answerMessage(prompts::Answer::Ok);
  frame->pages().notebook->SetSelection(0);
  sendCommand(frame, ID_UPGRADE_FIRMWARE);

  ASSERT_EQ(watcher.asked.size(), 3u);
  EXPECT_EQ(watcher.asked[0].title, "Caution");
  EXPECT_EQ(watcher.asked[1].title, "Caution");
  EXPECT_EQ(watcher.asked[2].title, "First Part Done");
  // Before the transfer: the page is in front with an empty label, no bar.
  ASSERT_EQ(watcher.seen.size(), 3u);
  EXPECT_EQ(watcher.seen[0].label, "");
  EXPECT_EQ(watcher.seen[0].page, 2);
  EXPECT_FALSE(watcher.seen[0].progressShown);
  // The outcome: the whole frame was sent, and the progress text counts the body.
  EXPECT_EQ(watcher.seen[2].label,
            "\nUpgrading firmware (20000 bytes).  \nThis will take from 21-31 seconds...\n\n"
            "CAUTION!\n-DO NOT DISCONNECT USB CABLE and\n-DO NOT TURN OFF POWER to the "
            "generator until I tell you to.\n\nImage: " +
                folder / "bin/firmware/vorn.bin");
  EXPECT_TRUE(watcher.seen[2].progressShown);
  EXPECT_EQ(watcher.seen[2].progress, watcher.frame->pages().messageProgress->GetRange());
  // Afterwards: a single blank, no bar, the page still in front.
  EXPECT_EQ(frame->pages().messageLabel->GetLabel(), " ");
  EXPECT_FALSE(frame->pages().messageProgress->IsShown());
  EXPECT_EQ(frame->pages().notebook->GetSelection(), 2);
  EXPECT_EQ(frame->generator().device().isOpen, 0);

  Bytes expected = {0x00, 0x15, 0x16, 0x17, 0x18};
  expected.insert(expected.end(), 10, 0x02);
  const Bytes header = {0x08,
                        0x55,
                        0x20,
                        0x4E,
                        0x00,
                        0x00,
                        static_cast<unsigned char>(crc & 0xFF),
                        static_cast<unsigned char>(crc >> 8),
                        0x00,
                        0x00};
  expected.insert(expected.end(), header.begin(), header.end());
  expected.insert(expected.end(), body.begin(), body.end());
  EXPECT_EQ(wire(expected.size()), expected);
}

TEST_F(FirmwareCommandsTest, UpgradeRefusedWhileARunIsPolled) {
  frame->editor()->SetValue("dwell 60\n1000\n");
  sendCommand(frame, ID_RUN);
  ASSERT_TRUE(frame->generator().runGoing());
  putFile(folder / "bin/firmware/vorn.bin", std::string(2, '\0'));
  sim.clearReceived();
  sendCommand(frame, ID_UPGRADE_FIRMWARE);
  ASSERT_EQ(watcher.asked.size(), 1u);
  expectMessage(watcher.asked[0], "Not available while running", "Upgrade firmware",
                prompts::Icon::Information);
  // Only the poller's polls went out meanwhile.
  const Bytes sent = wire(0);
  EXPECT_TRUE(std::all_of(sent.begin(), sent.end(), [](unsigned char b) {
    return b == 0x01 || b == 0x00 || (b >= 0x15 && b <= 0x18);
  }));
  EXPECT_TRUE(frame->generator().runGoing());
  sendCommand(frame, ID_STOP);
  EXPECT_TRUE(WaitFor([&] { return !frame->generator().runGoing(); }));
}

// Prepare tells what it made in the status bar, without a box; Upgrade then
// sends that image.
TEST_F(FirmwareCommandsTest, PrepareTellsWhatItMadeAndUpgradeSendsIt) {
  putFile(folder / "bin/firmware/vorn.b", "123456789");
  const wxToolBarToolBase* tool = frame->GetToolBar()->FindById(ID_PREPARE_FIRMWARE);
  ASSERT_NE(tool, nullptr);
  EXPECT_EQ(tool->GetShortHelp(),
            "Make the firmware image firmware/vorn.bin from the raw firmware firmware/vorn.b "
            "(Tools > Prepare Firmware)");
  sendCommand(frame, ID_PREPARE_FIRMWARE);
  EXPECT_TRUE(watcher.asked.empty());
  const std::string image = folder / "bin/firmware/vorn.bin";
  EXPECT_EQ(fileBytes(image),
            "\xC3\x31"
            "123456789");
  EXPECT_EQ(frame->GetStatusBar()->GetStatusText(0),
            wxString::FromUTF8("Firmware image " + image + " made (11 bytes)"));
  EXPECT_TRUE(wire(0).empty());

  watcher.answerMessage(prompts::Answer::Ok);
  watcher.answerMessage(prompts::Answer::Ok);
  sendCommand(frame, ID_UPGRADE_FIRMWARE);
  ASSERT_EQ(watcher.asked.size(), 3u);
  EXPECT_EQ(watcher.asked[2].title, "First Part Done");
  const std::string body = "123456789";
  EXPECT_EQ(sim.lastFirmwareBody(), Bytes(body.begin(), body.end()));
}

// Firmware larger than any generator's (a 1 GB image, raw firmware of
// 4 MiB and one byte; sparse files) is refused from its size: nothing is
// read, nothing goes down the line, and the message names the file, its size
// and the bound.
TEST_F(FirmwareCommandsTest, FirmwareBeyondTheBoundIsRefusedBeforeReading) {
  const std::string image = folder / "bin/firmware/vorn.bin";
  putFile(image, "");
  ASSERT_EQ(::truncate(image.c_str(), 1LL << 30), 0);
  sendCommand(frame, ID_UPGRADE_FIRMWARE);
  ASSERT_EQ(watcher.asked.size(), 1u);
  expectMessage(watcher.asked[0],
                "Cannot send vorn.bin     \n" + image +
                    ": too large for a firmware image (1073741824 bytes; at most 4194306)",
                "Error", prompts::Icon::Error);
  EXPECT_TRUE(wire(0).empty());
  EXPECT_EQ(frame->generator().device().isOpen, 0);

  const std::string raw = folder / "bin/firmware/vorn.b";
  putFile(raw, "");
  ASSERT_EQ(::truncate(raw.c_str(), (4LL << 20) + 1), 0);
  watcher.asked.clear();
  sendCommand(frame, ID_PREPARE_FIRMWARE);
  ASSERT_EQ(watcher.asked.size(), 1u);
  expectMessage(watcher.asked[0],
                "Cannot open vorn.b\nMake sure the file exists\n" + raw +
                    ": too large for a firmware image (4194305 bytes; at most 4194304)",
                "Error", prompts::Icon::Error);
  EXPECT_EQ(std::filesystem::file_size(image), 1u << 30);  // left as it was
  EXPECT_TRUE(wire(0).empty());
}

// A raw file that cannot be read is told with where it was looked for.
TEST_F(FirmwareCommandsTest, PrepareWithoutARawFileNamesThePlacesLookedIn) {
  std::filesystem::remove_all(folder / "bin/firmware");
  const wxString before = frame->GetStatusBar()->GetStatusText(0);
  sendCommand(frame, ID_PREPARE_FIRMWARE);
  ASSERT_EQ(watcher.asked.size(), 1u);
  const std::string where = std::filesystem::current_path().string() + "/firmware\n  " +
                            folder / "bin/firmware\n  " + folder / "bin/../share/vorn/firmware";
  expectMessage(
      watcher.asked[0],
      "Cannot open vorn.b\nMake sure the file exists\nLooked for firmware/vorn.b in:\n  " + where,
      "Error", prompts::Icon::Error);
  EXPECT_EQ(frame->GetStatusBar()->GetStatusText(0), before);
}

}  // namespace
