// Upgrade Firmware against the simulated generator: the exact bytes on the
// wire, every question and message, the label and page the window is left
// with, the progress of the transfer, and the device closed on every path.
#include "maintenance/firmware_upgrade.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "../device/sim_line.h"
#include "../gui/scripted_prompter.h"
#include "../shared/temp_folder.h"
#include "../time_bounds.h"
#include "maintenance/flash_name.h"

namespace {

using namespace simline;
using vornsim::FaultKind;
using Clock = std::chrono::steady_clock;

// Keeps the history of label texts and progress steps, but only the last page shown. Font and
// error text changes are dropped, so no test in this file can tell whether the upgrade touches
// them.
struct RecordingWindow : MaintenanceWindow {
  void setMessageFont(int) override {}
  void setMessageText(const std::string& text) override { texts.push_back(text); }
  void setErrorText(const std::string&) override {}
  void showPage(WindowPage p) override { page = p; }
  void repaintNow() override { ++repaints; }
  void showProgress(std::size_t done, std::size_t total) override {
    progress.emplace_back(done, total);
  }
  void keepAlive() override { ++alive; }

  std::vector<std::string> texts;
  // Starts on the output page, so a test that expects OUTPUT_PAGE also accepts a run that never
  // calls showPage; MESSAGE_PAGE can only come from a call.
  WindowPage page = OUTPUT_PAGE;
  int repaints = 0;
  // Pairs of bytes done and bytes in total, in call order; the pair {0, 0} is how the bar is taken
  // away.
  std::vector<std::pair<std::size_t, std::size_t>> progress;
  int alive = 0;
};

// The two cautions and the closing text are compared whole, so the runs of blanks before the line
// ends count as much as the words.
const char* const FIRST_CAUTION =
    "Caution, this will upgrade the firmware on your generator     \nDo this only after you have "
    "downloaded and installed a new Vorn firware version from our web site.      \n\n\n!!!! FIRST "
    "TURN OFF RF GENERATING DEVICES AND DISCONNECT ALL EQUIPMENT FROM THE GENERATOR !!!!      "
    "\nONLY THE PC SHOULD BE CONNECTED TO THE GENERATOR WHILE DOING THIS.\n\n\nAre you sure you "
    "want to upgrade the firmware?";
const char* const SECOND_CAUTION =
    "Caution! \n\nIf you are upgrading from a firmware version prior to 1.0.10,       \nthis "
    "firmware upgrade will delete all program files you have     \npreviously copied to the "
    "generator.     \n\nThere are two parts to this upgrade:\n\n1) Copying the firmware file to "
    "the generator\n2) The next time the generator is turned on, it will upgrade the file "
    "system\n   to support long file names. This step takes 10-20 seconds      \n\n!!! DO NOT "
    "INTERRUPT ANY OF THOSE STEPS !!!    \n\n\nAre you sure you want to upgrade the firmware?    "
    "\n";
const char* const PART_TWO =
    "Firmware upgrade, part#2:     \n\n!!!!!! CAUTION: TO COMPLETE THE UPGRADE YOU NEED TO "
    "REBOOT THE GENERATOR     \nAND WAIT UNTIL ALL MESSAGES ON THE LCD DISPLAY ARE DONE AND A "
    "READY MESSAGE IS DISPLAYED ON THE LCD. IT CAN TAKE UP TO 20 SECONDS FOR THIS PART OF THE "
    "UPGRADE TO COMPLETE    \n\nFOR Drin USERS, WAIT AT LEAST 30 SECONDS FOR THIS PART TO "
    "COMPLETE BEFORE USING THE GENERATOR     ";

// The progress text, with the image it sends.
std::string progressText(std::size_t n, const std::string& image) {
  // The count is the body's, without the two checksum bytes. The 20-30 seconds are fixed here, so
  // this helper fits small images only; the 512 KB test searches for its own range instead.
  return "\nUpgrading firmware (" + std::to_string(n) +
         " bytes).  \nThis will take from 20-30 seconds...\n\nCAUTION!\n-DO NOT DISCONNECT USB "
         "CABLE and\n-DO NOT TURN OFF POWER to the generator until I tell you to.\n\nImage: " +
         image;
}

Bytes bodyOf(std::size_t size) {
  Bytes body(size);
  // Multiplying by 7 runs through all 256 byte values in each block of 256, and i / 256 shifts
  // each block by one: byte 0 is 0, byte 1 is 7, byte 256 is 1793 cut to 1. A piece of 1000 bytes
  // that is lost, repeated or swapped therefore shows up in the comparison.
  for (std::size_t i = 0; i < size; ++i) body[i] = static_cast<unsigned char>(i * 7 + i / 256);
  return body;
}

// The image file: the simulator's CRC of the body, low byte first, then the body.
std::string imageOf(const Bytes& body) {
  const std::uint16_t crc = vornsim::crc16Xmodem(body);
  // The braces make a string of these two characters; parentheses would select the constructor
  // that takes a count and a character. A CRC of 0x1234 gives 0x34, then 0x12.
  std::string image{static_cast<char>(crc & 0xFF), static_cast<char>(crc >> 8)};
  return image + std::string(body.begin(), body.end());
}

// Attention, then 0x55, the body length and its CRC as 32 bits, low bytes first.
Bytes firmwareFrame(const Bytes& body) {
  // A body of 4998 bytes is 0x1386, so its length goes out as 86 13 00 00.
  const auto n = static_cast<std::uint32_t>(body.size());
  const std::uint32_t crc = vornsim::crc16Xmodem(body);
  Bytes frame = {0x08, 0x55};
  for (int i = 0; i < 4; ++i) frame.push_back(static_cast<unsigned char>(n >> (8 * i)));
  // The CRC has 16 bits, so the last two of these four bytes are zero. In the file the same CRC
  // takes two bytes, which is why the frame cannot simply be the file with a prefix.
  for (int i = 0; i < 4; ++i) frame.push_back(static_cast<unsigned char>(crc >> (8 * i)));
  return frame + body;
}

// Expected on the wire once both questions are answered with Ok, even if the image then turns out
// to be missing or damaged.
const Bytes STOP = repeat(0x02, 10);

// Each test gets a fresh line, folder, window and prompter. A test that runs several upgrades has
// to clear the received bytes and the asked questions itself, because the checks compare the whole
// record.
struct UpgradeTest : ::testing::Test {
  void SetUp() override {
    // A fatal failure in SetUp makes GoogleTest skip the test body, so no upgrade runs against a
    // simulator that did not start.
    ASSERT_TRUE(line.started) << line.sim.lastError();
    // Short reads so that a silent generator ends the test within a second.
    timing.replyReadMs = 20;
    // Each read of 20 ms is made of two slices, and 40 silent reads add up to 800 ms.
    timing.replySliceMs = 10;
    timing.pieceBytes = 1000;
  }
  // Only names the path. A test that does not call putFile first runs the upgrade with a missing
  // image.
  std::string image() const { return folder / "vorn.bin"; }
  // Queues the answers to both cautions, so it must come before the upgrade, once for each run.
  // The closing message box needs no queued answer.
  void confirmBoth() {
    prompter.answerMessage(prompts::Answer::Ok);
    prompter.answerMessage(prompts::Answer::Ok);
  }
  void upgrade() { upgradeFirmware(line.device, window, image(), timing); }
  // The two confirmations, then one message box.
  void expectConfirmedThen(const std::string& text, const std::string& title, prompts::Icon icon) {
    // Exactly three boxes: a question left over from an earlier run fails here. The assertion
    // leaves this helper before asked[2] is read, but the calling test goes on.
    ASSERT_EQ(prompter.asked.size(), 3u);
    for (int i = 0; i < 2; ++i) {
      EXPECT_EQ(prompter.asked[i].text, i == 0 ? FIRST_CAUTION : SECOND_CAUTION);
      EXPECT_EQ(prompter.asked[i].title, "Caution");
      EXPECT_EQ(prompter.asked[i].icon, prompts::Icon::Warning);
      EXPECT_EQ(prompter.asked[i].buttons, prompts::Buttons::OkCancel);
    }
    expectMessage(prompter.asked[2], text, title, icon);
  }

  SimLine line;
  TempFolder folder;
  RecordingWindow window;
  ScriptedPrompter prompter;
  FirmwareUpgradeTiming timing;
};

TEST_F(UpgradeTest, ImageGoesOutAsOneFrameInPiecesAndPartOneIsDone) {
  // With its checksum the file has 5000 bytes, so a length taken from the file instead of the body
  // would differ in the frame, the label and the progress total.
  const Bytes body = bodyOf(4998);
  putFile(image(), imageOf(body));
  confirmBoth();
  upgrade();
  const Bytes expected = WAKE_UP + STOP + firmwareFrame(body);
  EXPECT_EQ(line.wire(expected), expected);
  // The simulator's own reading of the frame, a second check beside the raw bytes, which are built
  // by this file's helper.
  EXPECT_EQ(line.sim.lastFirmwareBody(), body);
  expectConfirmedThen(PART_TWO, "First Part Done", prompts::Icon::Information);
  // The body is counted, not the file; the label ends as a single blank.
  EXPECT_EQ(window.texts, (std::vector<std::string>{"", progressText(4998, image()), " "}));
  EXPECT_EQ(window.page, MESSAGE_PAGE);
  // 5007 frame bytes in pieces of 1000: the bar moves after each, then goes.
  const std::vector<std::pair<std::size_t, std::size_t>> progress = {
      {0, 5007},    {1000, 5007}, {2000, 5007}, {3000, 5007},
      {4000, 5007}, {5000, 5007}, {5007, 5007}, {0, 0}};
  EXPECT_EQ(window.progress, progress);
  EXPECT_EQ(line.device.isOpen, 0);
}

TEST_F(UpgradeTest, TwoByteImageIsANineByteFrame) {
  // A checksum and no body. The CRC of no bytes is 0, so two zero bytes are a valid image, and the
  // frame is 0x55 with eight zeros. The count constructor is needed because a literal would end at
  // its first zero byte.
  putFile(image(), std::string(2, '\0'));
  confirmBoth();
  upgrade();
  const Bytes expected = WAKE_UP + STOP + Bytes{0x08, 0x55, 0, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(line.wire(expected), expected);
  expectConfirmedThen(PART_TWO, "First Part Done", prompts::Icon::Information);
  EXPECT_EQ(window.texts[1], progressText(0, image()));
}

TEST_F(UpgradeTest, CancelledConfirmationSendsOnlyTheWakeUp) {
  putFile(image(), imageOf(bodyOf(10)));
  // Round 0 cancels the first question, round 1 accepts it and cancels the second, so one and then
  // two questions are expected.
  for (int cancelled = 0; cancelled < 2; ++cancelled) {
    line.sim.clearReceived();
    if (cancelled == 1) prompter.answerMessage(prompts::Answer::Ok);
    prompter.answerMessage(prompts::Answer::Cancel);
    prompter.asked.clear();
    upgrade();
    // The device is opened and woken before the first question, so even a cancelled upgrade leaves
    // these bytes on the wire; the stop sequence waits for both answers.
    EXPECT_EQ(line.wire(WAKE_UP), WAKE_UP) << cancelled;
    EXPECT_EQ(prompter.asked.size(), static_cast<std::size_t>(cancelled + 1));
    EXPECT_EQ(line.device.isOpen, 0);
    EXPECT_EQ(window.texts.back(), "");
  }
}

TEST_F(UpgradeTest, MissingImageIsToldAfterTheStopSequence) {
  confirmBoth();
  upgrade();
  EXPECT_EQ(line.wire(WAKE_UP + STOP), WAKE_UP + STOP);
  expectConfirmedThen("Cannot open vorn.bin     \nMake sure the file exists     \n" + image() +
                          ": No such file or directory",
                      "Error", prompts::Icon::Error);
  EXPECT_EQ(window.texts, std::vector<std::string>{""});
  EXPECT_EQ(window.page, MESSAGE_PAGE);
  EXPECT_EQ(line.device.isOpen, 0);
}

TEST_F(UpgradeTest, CorruptedImageSendsNoAttentionAndNoFrame) {
  std::string damaged = imageOf(bodyOf(98));
  // Index 50 of the file is byte 48 of the body, after the two checksum bytes. One flipped bit is
  // enough, since a CRC catches every single-bit change.
  damaged[50] ^= 0x10;
  struct Case {
    const char* name;
    std::string file;
    // The body size the label shows: the file size less 2, but 0 for files of one byte or none,
    // where a plain unsigned subtraction would wrap to a huge number.
    std::size_t shown;
  } cases[] = {{"changed body byte", damaged, 98},
               {"one byte", "\x01", 0},
               {"empty", "", 0},
               {"checksum of another body", imageOf(bodyOf(3)).substr(0, 2) + "abc", 3}};
  for (const Case& c : cases) {
    line.sim.clearReceived();
    prompter.asked.clear();
    window.texts.clear();
    putFile(image(), c.file);
    confirmBoth();
    upgrade();
    EXPECT_EQ(line.wire(WAKE_UP + STOP), WAKE_UP + STOP) << c.name;
    expectConfirmedThen(std::string("File vorn.bin is corrupted     \nPlease download it "
                                    "from:     \n") +
                            FIRMWARE_DOWNLOAD_ADDRESS + "\n\nImage: " + image(),
                        "Error", prompts::Icon::Error);
    // The progress text is set before the checksum is judged, so it appears even for a file that
    // is then refused.
    EXPECT_EQ(window.texts, (std::vector<std::string>{"", progressText(c.shown, image()), " "}))
        << c.name;
    EXPECT_EQ(window.page, OUTPUT_PAGE) << c.name;
    EXPECT_EQ(line.device.isOpen, 0) << c.name;
  }
}

// The image as it was given is named in every message, by its name and its
// full path; a missing default image names the folders looked in.
TEST_F(UpgradeTest, MessagesNameTheImageUsed) {
  const std::string other = folder / "other.img";
  std::string damaged = imageOf(bodyOf(10));
  damaged[5] ^= 0x01;
  putFile(other, damaged);
  confirmBoth();
  upgradeFirmware(line.device, window, other, timing);
  expectConfirmedThen(
      std::string("File other.img is corrupted     \nPlease download it from:     \n") +
          FIRMWARE_DOWNLOAD_ADDRESS + "\n\nImage: " + other,
      "Error", prompts::Icon::Error);
  // Index 1 belongs to the first run only: index 0 is the cleared label, and the later runs append
  // to the same list.
  EXPECT_EQ(window.texts[1], progressText(10, other));

  // Given relative to the current folder: the full path is named.
  prompter.asked.clear();
  confirmBoth();
  // The current folder belongs to the whole process, so it is put back right after the call,
  // before the checks.
  const auto before = std::filesystem::current_path();
  std::filesystem::current_path(folder.path());
  upgradeFirmware(line.device, window, "gone.img", timing);
  std::filesystem::current_path(before);
  expectConfirmedThen("Cannot open gone.img     \nMake sure the file exists     \n" +
                          folder / "gone.img" + ": No such file or directory",
                      "Error", prompts::Icon::Error);

  prompter.asked.clear();
  confirmBoth();
  // An empty path asks for the default image, and the last argument replaces the folders searched
  // for it.
  EXPECT_EQ(upgradeFirmware(line.device, window, "", timing, {"/a/firmware", "/b/firmware"}),
            CommandOutcome::Failed);
  expectConfirmedThen(
      "Cannot open vorn.bin     \nMake sure the file exists     \nLooked for firmware/vorn.bin "
      "in:\n  /a/firmware\n  /b/firmware",
      "Error", prompts::Icon::Error);
}

TEST_F(UpgradeTest, ImagesThatAreNotRegularFilesOrTooLargeAreRefusedAtOnce) {
  // Opening a pipe for reading normally blocks until a writer appears, and none ever does here;
  // the two-second bound catches an upgrade that waits for one.
  const std::string pipe = folder / "pipe";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  // The link's target decides, not the link itself, while the message still names the path as
  // given. Read as a file, the null device would look like an empty image.
  std::filesystem::create_symlink("/dev/null", folder / "null.bin");
  const struct {
    std::string path;
    std::string why;
  } cases[] = {
      {pipe, "not a regular file"},
      {folder / "null.bin", "not a regular file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    line.sim.clearReceived();
    prompter.asked.clear();
    confirmBoth();
    const auto start = Clock::now();
    EXPECT_EQ(upgradeFirmware(line.device, window, c.path, timing), CommandOutcome::Failed);
    EXPECT_LT(Clock::now() - start, timebound::upTo(std::chrono::seconds(2)));
    EXPECT_EQ(line.wire(WAKE_UP + STOP), WAKE_UP + STOP);
    expectConfirmedThen("Cannot open " + bareFileName(c.path) +
                            "     \nMake sure the file exists     \n" + c.path + ": " + c.why,
                        "Error", prompts::Icon::Error);
    EXPECT_EQ(line.device.isOpen, 0);
  }
}

// An image larger than any generator's firmware (4 MiB and its checksum) is
// refused from its size alone: nothing goes down the line, nobody is asked,
// nothing of it is read. (Sparse files: they claim the size, take no room.)
TEST_F(UpgradeTest, ImageBeyondTheBoundIsRefusedBeforeAnythingIsSent) {
  const std::string justOver = folder / "over.bin";
  const std::string huge = folder / "huge.bin";
  const struct {
    std::string path;
    // 4 MiB plus 3 is 4194307, one byte over the limit of 4194306. The second size, 200 GiB, does
    // not fit in 32 bits, so a size cut short on the way would be noticed.
    long long size;
  } cases[] = {{justOver, (4LL << 20) + 3}, {huge, 200LL << 30}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    putFile(c.path, "");
    ASSERT_EQ(::truncate(c.path.c_str(), c.size), 0);
    line.sim.clearReceived();
    prompter.asked.clear();
    const auto start = Clock::now();
    EXPECT_EQ(upgradeFirmware(line.device, window, c.path, timing), CommandOutcome::Failed);
    EXPECT_LT(Clock::now() - start, timebound::upTo(std::chrono::seconds(2)));
    ASSERT_EQ(prompter.asked.size(), 1u);
    expectMessage(prompter.asked[0],
                  "Cannot send " + bareFileName(c.path) + "     \n" + c.path +
                      ": too large for a firmware image (" + std::to_string(c.size) +
                      " bytes; at most 4194306)",
                  "Error", prompts::Icon::Error);
    // Not even the wake-up is sent, unlike for a missing or irregular file. No answers are queued
    // either, so the single box is the refusal itself.
    EXPECT_FALSE(line.sim.waitReceived(1, 200));
    EXPECT_EQ(line.device.isOpen, 0);
  }
}

// The promised time follows the image's size: its time on the line (about
// 23 s for 512 KB at 230400 bit/s), then the 20 to 30 s of the flash write.
TEST_F(UpgradeTest, PromisedTimeFollowsTheImageSize) {
  const Bytes body = bodyOf(512 * 1024);
  putFile(image(), imageOf(body));
  // No pacing at line speed here: the simulated line takes it at once.
  timing.pieceBytes = 64 * 1024;
  // More than the whole frame, whose header adds only 9 bytes to the body, may be under way at
  // once.
  timing.aheadBytes = body.size() + 100;
  confirmBoth();
  upgrade();
  ASSERT_EQ(window.texts.size(), 3u);
  // At ten bits a byte, 524288 bytes take 22.8 s, shown as 23; added to 20 and 30 this gives
  // 43-53. The 4998-byte image adds only 0.2 s, so its text keeps 20-30.
  EXPECT_NE(window.texts[1].find("(524288 bytes).  \nThis will take from 43-53 seconds..."),
            std::string::npos)
      << window.texts[1];
  EXPECT_EQ(line.sim.lastFirmwareBody(), body);
}

TEST_F(UpgradeTest, NoAttentionSendsNoFrame) {
  line.sim.addFault(fault(FaultKind::Silence, 0x08));
  putFile(image(), imageOf(bodyOf(100)));
  confirmBoth();
  upgrade();
  // A single attention byte: it is not repeated when the generator stays silent.
  const Bytes expected = WAKE_UP + STOP + Bytes{0x08};
  EXPECT_EQ(line.wire(expected), expected);
  expectConfirmedThen("Device does not respond     ", "Error", prompts::Icon::Error);
  EXPECT_EQ(window.texts.back(), " ");
  EXPECT_EQ(window.page, OUTPUT_PAGE);
  EXPECT_EQ(line.device.isOpen, 0);
}

TEST_F(UpgradeTest, EachReplyHasItsMessage) {
  struct Case {
    const char* name;
    FaultKind kind;
    // The byte sent in place of the proper reply; it matters for the garbled reply only.
    unsigned char byte;
    const char* text;
    prompts::Icon icon;
  } cases[] = {
      {"refused", FaultKind::Refuse, 0, "Error occured    \nLook for message on device     ",
       prompts::Icon::Information},
      {"other byte", FaultKind::GarbledReply, 0x4C, "Error occured\nInvalid response from device  ",
       prompts::Icon::Error},
      {"no byte", FaultKind::Silence, 0, "Error occured\nInvalid response 2 from device   ",
       prompts::Icon::Error},
  };
  const Bytes body = bodyOf(300);
  putFile(image(), imageOf(body));
  for (const Case& c : cases) {
    line.sim.clearReceived();
    prompter.asked.clear();
    // The fault is tied to 0x55, so attention still succeeds and the whole frame goes out in all
    // three cases; only the reply differs.
    vornsim::Fault f = fault(c.kind, 0x55);
    f.byte = c.byte;
    line.sim.addFault(f);
    confirmBoth();
    const auto start = Clock::now();
    upgrade();
    const auto took = Clock::now() - start;
    const Bytes expected = WAKE_UP + STOP + firmwareFrame(body);
    EXPECT_EQ(line.wire(expected), expected) << c.name;
    expectConfirmedThen(c.text, "Error", c.icon);
    EXPECT_EQ(window.page, MESSAGE_PAGE) << c.name;
    EXPECT_EQ(window.texts.back(), " ") << c.name;
    EXPECT_EQ(line.device.isOpen, 0) << c.name;
    // No byte: all 40 reads of 20 ms were waited for.
    if (c.kind == FaultKind::Silence) {
      EXPECT_GE(took, std::chrono::milliseconds(800));
    }
  }
}

TEST_F(UpgradeTest, ReplyAfterManySlicesStillCounts) {
  // The generator writes its flash before it answers: a reply later than 40
  // slices but within 40 reads is taken, with the window kept alive meanwhile.
  vornsim::Config config;
  // 40 slices of 10 ms end at 400 ms and 40 reads of 50 ms at 2000 ms, so a reply after 1200 ms
  // arrives only if whole reads are counted.
  config.firmwareReplyDelayMs = 1200;
  line.sim.setConfig(config);
  timing.replyReadMs = 50;
  putFile(image(), imageOf(bodyOf(20)));
  confirmBoth();
  upgrade();
  expectConfirmedThen(PART_TWO, "First Part Done", prompts::Icon::Information);
  // 1200 ms hold about 120 slices of 10 ms; half of that leaves room for slices that run long on a
  // busy machine.
  EXPECT_GE(window.alive, 60);
  EXPECT_EQ(line.device.readTimeoutMs, 300);  // the record's own bound is back
}

TEST_F(UpgradeTest, UnpluggedGeneratorEndsTheWaitAtOnce) {
  // Forty reads of a second each for a silent generator; a line that hung up
  // will never answer, and is not waited for.
  line.sim.addFault(fault(FaultKind::Unplug, 0x55));
  // Waiting out all the reads would take 40 s, far beyond the 5 s bound below, so a pass shows the
  // hang-up itself ended the wait.
  timing.replyReadMs = 1000;
  putFile(image(), imageOf(bodyOf(50)));
  confirmBoth();
  const auto start = Clock::now();
  upgrade();
  EXPECT_LT(Clock::now() - start, timebound::upTo(std::chrono::seconds(5)));
  expectConfirmedThen("Error occured\nInvalid response 2 from device   ", "Error",
                      prompts::Icon::Error);
  EXPECT_EQ(line.device.isOpen, 0);
}

TEST(UpgradeTiming, RepliesAreWaitedForAtLeastFortySeconds) {
  // Default values, not the shortened ones the fixture sets, since these are what a caller gets
  // without choosing a timing.
  const FirmwareUpgradeTiming timing;
  EXPECT_GE(40 * timing.replyReadMs, 40000);
  EXPECT_GT(timing.replySliceMs, 0);
  EXPECT_LE(timing.replySliceMs, 250);  // painted at least four times a second
}

TEST_F(UpgradeTest, UnopenableDeviceIsToldBeforeAnyQuestion) {
  line.sim.unplug();
  putFile(image(), imageOf(bodyOf(10)));
  // No answers are queued: opening the device comes before both cautions, so the error is the only
  // box.
  upgrade();
  ASSERT_EQ(prompter.asked.size(), 1u);
  expectMessage(prompter.asked[0], "Cannot open device     ", "Error", prompts::Icon::Error);
  EXPECT_EQ(window.texts, std::vector<std::string>{""});
  EXPECT_EQ(window.page, MESSAGE_PAGE);
  EXPECT_EQ(line.device.isOpen, 0);
}

}  // namespace
