// Copy To RIre without a window, against the simulated generator: the exact
// bytes on the wire for each scenario, the texts painted on the "Status
// messages" page, the skip list, and every message with its title and icon.
#include "maintenance/copy_to_rire.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "../device/sim_line.h"
#include "../gui/scripted_prompter.h"
#include "../shared/temp_folder.h"
#include "run/line_table.h"

namespace {

using namespace simline;
using prompts::Icon;
using vornsim::FaultKind;

const std::string CAUTION =
    "\nCAUTION!\n\n-DO NOT DISCONNECT USB CABLE, DO NOT TURN OFF POWER\n"
    "-DO NOT INTERRUPT THIS PROCESS UNTIL YOU GET A MESSAGE IT IS DONE.\n\n";
const std::string UPDATING = CAUTION + "Updating file system...";
const std::string DONE = "\nDone copying files";

// What the command does to the window; painted keeps the message text at
// each repaint, which is what the user gets to see while the command blocks.
struct RecordingWindow : MaintenanceWindow {
  void setMessageFont(int points) override { fontPoints = points; }
  void setMessageText(const std::string& text) override { message = text; }
  void setErrorText(const std::string& text) override { errorText = text; }
  void showPage(WindowPage shown) override { page = shown; }
  void repaintNow() override { painted.push_back(message); }
  void showProgress(std::size_t, std::size_t) override { ++progressCalls; }
  void keepAlive() override { ++keepAlives; }

  int fontPoints = 0;
  std::string message = "untouched";
  std::string errorText = "untouched";
  int page = OUTPUT_PAGE;
  std::vector<std::string> painted;
  int progressCalls = 0;
  int keepAlives = 0;
};

Bytes storeName(const std::string& name) {
  Bytes record(vornsim::kStoreNameRecordSize, 0);
  record[0] = vornsim::cmd::kStoreName;
  vornsim::putText(record, 1, 33, name);
  return Bytes{vornsim::cmd::kAttention} + record;
}

const Bytes START = WAKE_UP + repeat(0x02, 10);
const Bytes UPDATE = {vornsim::cmd::kUpdateFileSystem};

std::string copying(std::size_t index, std::size_t count, const std::string& path) {
  return CAUTION + "Copying file " + std::to_string(index) + "/" + std::to_string(count) + " :" +
         path;
}

struct CopyTest : ::testing::Test {
  void SetUp() override {
    ASSERT_TRUE(line.started) << line.sim.lastError();
    ASSERT_TRUE(allocateLineTable());
  }
  void TearDown() override { freeLineTable(); }

  std::string file(const std::string& name, const std::string& bytes) {
    const std::string path = folder / name;
    putFile(path, bytes);
    return path;
  }
  // Confirms, chooses paths, and runs the command.
  void copy(const std::vector<std::string>& paths) {
    prompter.answerMessage(prompts::Answer::Ok);
    prompter.answerFiles(paths);
    copyToRire(line.device, window, folder.path());
  }
  // The messages after the confirmation.
  std::vector<Question> messages() const {
    return std::vector<Question>(prompter.asked.begin() + 2, prompter.asked.end());
  }
  void expectMessages(const std::vector<std::vector<std::string>>& expected) {
    const auto shown = messages();
    ASSERT_EQ(shown.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
      const Icon icon = expected[i][2] == "warning" ? Icon::Warning
                        : expected[i][2] == "error" ? Icon::Error
                                                    : Icon::Information;
      expectMessage(shown[i], expected[i][0], expected[i][1], icon);
    }
  }
  std::vector<std::string> flashNames() const {
    std::vector<std::string> names;
    for (const auto& f : line.sim.flashFiles()) names.push_back(f.name);
    return names;
  }

  SimLine line;
  ScriptedPrompter prompter;
  RecordingWindow window;
  TempFolder folder;
};

const std::vector<std::string> DONE_MESSAGE = {"Done copying file(s)          ", " Done ", "info"};

TEST_F(CopyTest, CancelledConfirmationSendsNothing) {
  prompter.answerMessage(prompts::Answer::Cancel);
  copyToRire(line.device, window, folder.path());
  ASSERT_EQ(prompter.asked.size(), 1u);
  const Question& q = prompter.asked[0];
  EXPECT_EQ(q.text,
            "This will copy program file(s) to your generator.     \n\n"
            "CAUTION: DO NOT INTERRUPT THIS PROCESS UNTIL IT IS DONE.         \n\n"
            "An interruption could corrupt the program files on your generator.     \n"
            "Make sure you have tested the files first and they are error free.     \n"
            "First turn off RF generating equipment.    \n\n"
            "Are you sure you want to do this?");
  EXPECT_EQ(q.title, "Attention");
  EXPECT_EQ(q.icon, Icon::Warning);
  EXPECT_EQ(q.buttons, prompts::Buttons::OkCancel);
  EXPECT_TRUE(line.wire(0).empty());
  EXPECT_EQ(line.device.isOpen, 0);
  EXPECT_EQ(window.message, "untouched");
}

TEST_F(CopyTest, NoFileChosenLeavesTheStopSequenceOnly) {
  for (const bool cancelled : {true, false}) {
    SCOPED_TRACE(cancelled ? "dialog cancelled" : "no file chosen");
    line.sim.clearReceived();
    prompter.asked.clear();
    prompter.answerMessage(prompts::Answer::Ok);
    if (cancelled) {
      prompter.cancelFiles();
    } else {
      prompter.answerFiles({});
    }
    copyToRire(line.device, window, folder.path());
    EXPECT_EQ(line.wire(START), START);
    ASSERT_EQ(prompter.asked.size(), 2u);
    const prompts::FileRequest& request = prompter.asked[1].files;
    EXPECT_EQ(request.message, "Open program file");
    EXPECT_EQ(request.folder, folder.path());
    EXPECT_EQ(request.defaultName, "");
    EXPECT_EQ(request.wildcard,
              "Program Files(*.frq)|*.frq|Text Files(*.txt)|*.txt|All files(*.*)|*.*");
    EXPECT_EQ(request.mode, prompts::FileMode::Open);
    EXPECT_TRUE(request.multiple);
    EXPECT_EQ(line.device.isOpen, 0);
    EXPECT_EQ(window.fontPoints, 0);
    EXPECT_EQ(window.page, OUTPUT_PAGE);
  }
}

TEST_F(CopyTest, ThreeFilesCountFromZeroAndAreStoredUnderTheirFlashNames) {
  const std::vector<std::string> paths = {
      file("Program.FRQ", "# demo\r\nDWELL 2\r\n1000 # a\r\n"),
      file("a.b.frq", "duty 25\n2000\n"),
      file("readme", "300"),
  };
  copy(paths);
  const Bytes expected = START + programBlock("\ndwell 2\r\n1000 \n") + storeName("program") +
                         programBlock("duty 25\n2000\n") + storeName("a.b") + programBlock("300") +
                         storeName("readme") + UPDATE;
  EXPECT_EQ(line.wire(expected), expected);
  EXPECT_EQ(flashNames(), (std::vector<std::string>{"program", "a.b", "readme"}));

  EXPECT_EQ(window.painted,
            (std::vector<std::string>{copying(0, 3, paths[0]), copying(1, 3, paths[1]),
                                      copying(2, 3, paths[2]), UPDATING, DONE}));
  EXPECT_EQ(window.fontPoints, 10);
  EXPECT_EQ(window.page, MESSAGE_PAGE);
  EXPECT_EQ(window.errorText, "untouched");  // nothing skipped
  EXPECT_EQ(window.progressCalls, 0);
  expectMessages({DONE_MESSAGE});
  EXPECT_EQ(line.device.isOpen, 0);
}

TEST_F(CopyTest, EmptyFilesAreSkippedAndListed) {
  const std::vector<std::string> paths = {file("none.frq", ""), file("one.frq", "1\n"),
                                          file("zero.frq", ""), file("two.frq", "2\n")};
  copy(paths);
  const Bytes expected = START + programBlock("1\n") + storeName("one") + programBlock("2\n") +
                         storeName("two") + UPDATE;
  EXPECT_EQ(line.wire(expected), expected);
  EXPECT_EQ(window.errorText,
            "Skipping empty file:" + paths[0] + "\nSkipping empty file:" + paths[2] + "\n");
  EXPECT_EQ(window.painted, (std::vector<std::string>{CAUTION + "Skipping empty file:" + paths[0],
                                                      copying(1, 4, paths[1]),
                                                      CAUTION + "Skipping empty file:" + paths[2],
                                                      copying(3, 4, paths[3]), UPDATING, DONE}));
  expectMessages({DONE_MESSAGE});
  EXPECT_EQ(flashNames(), (std::vector<std::string>{"one", "two"}));
}

TEST_F(CopyTest, RefusedNameOnTheFirstFileEndsWithoutUpdate) {
  const std::string tooLong(33, 'n');
  const struct {
    const char* what;
    std::string bareName;
    std::vector<std::string> message;
  } cases[] = {
      {"33 characters",
       tooLong + ".frq",
       {"File name too long. Maximum is 32 characters:     \n\n  " + tooLong, "Name too long",
        "warning"}},
      {"no single-byte form",
       "\xE2\x82\xAC.frq",
       {"File name holds a character that the generator cannot take (only single-byte "
        "characters can be stored):     \n\n  \xE2\x82\xAC",
        "Name not allowed", "warning"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    line.sim.clearReceived();
    prompter.asked.clear();
    copy({file(c.bareName, "1\n"), file("next.frq", "2\n")});
    EXPECT_EQ(line.wire(START), START);  // nothing stored, no update
    expectMessages({c.message});
    EXPECT_EQ(line.device.isOpen, 0);
    EXPECT_EQ(window.page, MESSAGE_PAGE);
  }
  EXPECT_TRUE(flashNames().empty());
}

TEST_F(CopyTest, RefusedNameOnALaterFileKeepsTheFirstAndUpdates) {
  const std::string longest(32, 'n');
  const std::vector<std::string> paths = {file(longest + ".frq", "1\n"),
                                          file("\xE2\x82\xAC.frq", "2\n"),
                                          file(longest + "x.frq", "3\n")};
  copy(paths);
  const Bytes expected = START + programBlock("1\n") + storeName(longest) + UPDATE;
  EXPECT_EQ(line.wire(expected), expected);
  expectMessages({{"File name holds a character that the generator cannot take (only single-byte "
                   "characters can be stored):     \n\n  \xE2\x82\xAC",
                   "Name not allowed", "warning"},
                  DONE_MESSAGE});
  EXPECT_EQ(flashNames(), std::vector<std::string>{longest});
  EXPECT_EQ(window.painted.back(), DONE);

  // And the same for a name that is too long.
  line.sim.clearReceived();
  prompter.asked.clear();
  copy({paths[0], paths[2]});
  EXPECT_EQ(line.wire(expected), expected);
  expectMessages({{"File name too long. Maximum is 32 characters:     \n\n  " + longest + "x",
                   "Name too long", "warning"},
                  DONE_MESSAGE});
}

TEST_F(CopyTest, FileThatCannotBeOpenedStopsTheLoopButNotTheUpdate) {
  const std::string regular = file("plain.frq", "1\n");
  ::mkdir((folder / "folder.frq").c_str(), 0755);
  ::mkfifo((folder / "pipe.frq").c_str(), 0600);  // opening it would block
  const struct {
    const char* what;
    std::string path;
    std::string bareName;
  } cases[] = {
      {"path through a regular file", regular + "/inner.frq", "inner.frq"},
      {"missing", folder / "gone.frq", "gone.frq"},
      {"folder", folder / "folder.frq", "folder.frq"},
      {"pipe", folder / "pipe.frq", "pipe.frq"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // As the first file: nothing stored, the update all the same.
    line.sim.clearReceived();
    prompter.asked.clear();
    copy({c.path, regular});
    EXPECT_EQ(line.wire(START + UPDATE), START + UPDATE);
    expectMessages({{"Cannot open " + c.bareName, "Error", "error"}, DONE_MESSAGE});
    EXPECT_EQ(line.device.isOpen, 0);

    // As the second file: the first stays stored.
    line.sim.clearReceived();
    prompter.asked.clear();
    copy({regular, c.path, regular});
    const Bytes expected = START + programBlock("1\n") + storeName("plain") + UPDATE;
    EXPECT_EQ(line.wire(expected), expected);
    expectMessages({{"Cannot open " + c.bareName, "Error", "error"}, DONE_MESSAGE});
  }
}

TEST_F(CopyTest, RefusedStoreNameEndsTheLoopAndUpdates) {
  line.sim.addFault(fault(FaultKind::Refuse, 0x0E));
  copy({file("first.frq", "1\n"), file("second.frq", "2\n")});
  const Bytes expected = START + programBlock("1\n") + storeName("first") + UPDATE;
  EXPECT_EQ(line.wire(expected), expected);
  expectMessages({{"Could not write to flash     ", "Error", "info"}, DONE_MESSAGE});
  EXPECT_TRUE(flashNames().empty());
  EXPECT_EQ(line.device.isOpen, 0);
}

TEST_F(CopyTest, CommentOnlyFileSendsNoBlockButItsName) {
  copy({file("first.frq", "1\n"), file("notes.frq", "# only a comment")});
  const Bytes expected =
      START + programBlock("1\n") + storeName("first") + storeName("notes") + UPDATE;
  EXPECT_EQ(line.wire(expected), expected);
  expectMessages({DONE_MESSAGE});
}

TEST_F(CopyTest, RefusedProgramBlockEndsTheLoopAndUpdates) {
  line.sim.addFault(fault(FaultKind::Refuse, 0x0D));
  copy({file("first.frq", "1\n"), file("second.frq", "2\n")});
  const Bytes expected = START + programBlock("1\n") + UPDATE;
  EXPECT_EQ(line.wire(expected), expected);
  expectMessages({{"Error writing USB      ", "Error", "info"}, DONE_MESSAGE});
  EXPECT_TRUE(flashNames().empty());
}

TEST_F(CopyTest, UpdateWithoutAnswer) {
  line.device.readTimeoutMs = 10;
  line.sim.addFault(fault(FaultKind::Silence, 0x11));
  const std::string path = file("first.frq", "1\n");
  copy({path});
  const Bytes expected = START + programBlock("1\n") + storeName("first") + UPDATE;
  EXPECT_EQ(line.wire(expected), expected);
  expectMessages({{"Could not update file system     ", "Error", "info"}});
  EXPECT_EQ(window.painted, (std::vector<std::string>{copying(0, 1, path), UPDATING}));
  EXPECT_EQ(window.keepAlives, 39);  // painted between the 40 reads
  EXPECT_EQ(line.device.isOpen, 0);
}

TEST_F(CopyTest, GeneratorNotThere) {
  line.sim.unplug();
  prompter.answerMessage(prompts::Answer::Ok);
  copyToRire(line.device, window, folder.path());
  ASSERT_EQ(prompter.asked.size(), 2u);
  expectMessage(prompter.asked[1], "Cannot open device     ", "Error", Icon::Information);
  EXPECT_EQ(line.device.isOpen, 0);
}

}  // namespace
