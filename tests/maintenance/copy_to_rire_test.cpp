// Copy To RIre without a window, against the simulated generator: the exact
// bytes on the wire for each scenario, the texts painted on the "Status
// messages" page, the skip list, and every message with its title and icon.
#include "maintenance/copy_to_rire.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "../device/sim_line.h"
#include "../gui/scripted_prompter.h"
#include "../shared/temp_folder.h"

namespace {

using namespace simline;
using prompts::Icon;
using vornsim::FaultKind;

// Heads the texts painted while the copy runs. UPDATING is built from it during static
// initialization, so it must stay defined above that line. DONE carries no caution, since by then
// the user may unplug.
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
  // Records the text set at the moment of the repaint. A text that is replaced before any repaint
  // leaves no entry, so painted shows both the texts and their order.
  void repaintNow() override { painted.push_back(message); }
  // Counts the calls but keeps just the latest values, which is enough to tell that the bar moved
  // and that the last call had a total of 0.
  void showProgress(std::size_t done, std::size_t total) override {
    ++progressCalls;
    progressDone = done;
    progressTotal = total;
  }
  void keepAlive() override { ++keepAlives; }

  int fontPoints = 0;
  // A marker rather than an empty string, so that a test can tell a text never set from one set to
  // nothing.
  std::string message = "untouched";
  std::string errorText = "untouched";
  // Starts on the other page, so that a switch to MESSAGE_PAGE, or its absence, can be seen.
  int page = OUTPUT_PAGE;
  std::vector<std::string> painted;
  int progressCalls = 0;
  std::size_t progressDone = 0, progressTotal = 0;  // the last showProgress
  int keepAlives = 0;
};

// The bytes expected for one stored name: the attention byte, then a zeroed record with the
// command at offset 0 and the name in the 33 bytes from offset 1. A 32-character name therefore
// still ends in a zero byte.
Bytes storeName(const std::string& name) {
  Bytes record(vornsim::kStoreNameRecordSize, 0);
  record[0] = vornsim::cmd::kStoreName;
  vornsim::putText(record, 1, 33, name);
  return Bytes{vornsim::cmd::kAttention} + record;
}

// What goes out once the user confirms, before the file choice: the wake-up bytes and ten 0x02.
// Each expected exchange in these tests begins with it.
const Bytes START = WAKE_UP + repeat(0x02, 10);
// A single byte with no attention before it, unlike the program block and the store-name record. A
// fault set on the attention byte therefore leaves the update alone.
const Bytes UPDATE = {vornsim::cmd::kUpdateFileSystem};

// The index counts from zero and the count covers all chosen files, skipped ones included: the
// first of three reads "Copying file 0/3 :" and its path.
std::string copying(std::size_t index, std::size_t count, const std::string& path) {
  return CAUTION + "Copying file " + std::to_string(index) + "/" + std::to_string(count) + " :" +
         path;
}

struct CopyTest : ::testing::Test {
  void SetUp() override { ASSERT_TRUE(line.started) << line.sim.lastError(); }

  std::string file(const std::string& name, const std::string& bytes) {
    const std::string path = folder / name;
    putFile(path, bytes);
    return path;
  }
  // Confirms, chooses paths, and runs the command.
  CommandOutcome copy(const std::vector<std::string>& paths) {
    // Both answers are queued before the command runs, in the order in which it asks: first the
    // confirmation, then the file choice.
    prompter.answerMessage(prompts::Answer::Ok);
    prompter.answerFiles(paths);
    return copyToRire(line.device, window, folder.path());
  }
  // The messages after the confirmation.
  std::vector<Question> messages() const {
    // Skips two entries, the confirmation and the file request. Call it only after a run that
    // asked for files; with fewer than two questions the range would begin past the end.
    return std::vector<Question>(prompter.asked.begin() + 2, prompter.asked.end());
  }
  // Each row holds text, title and an icon word. "warning" and "error" pick their icons and any
  // other word, such as "info", means Information. The sizes are compared first, so a missing
  // message ends the helper before the loop indexes into shown.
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
  // Names in the order in which the simulator lists its files; the tests compare the whole list,
  // so a surplus or missing file fails as well.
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

// The closing message of a copy that stopped before every file was stored:
// the lists (each beginning "\n\n") of what was stored and what was not.
std::vector<std::string> notEveryFile(const std::string& lists) {
  // The icon word is "info" although the title is "Error": this closing message is shown with the
  // Information icon. The last sentence holds only when the update succeeded; a failed update has
  // its own text.
  return {"Not every file was copied.     " + lists + "\n\nThe file system was brought up to date.",
          "Error", "info"};
}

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
  // Not even the wake-up bytes: a cancelled confirmation leaves the port unopened, and the window
  // keeps its marker text.
  EXPECT_TRUE(line.wire(0).empty());
  EXPECT_EQ(line.device.isOpen, 0);
  EXPECT_EQ(window.message, "untouched");
}

TEST_F(CopyTest, NoFileChosenLeavesTheStopSequenceOnly) {
  // An empty choice and a cancelled dialog must end alike: the stop has already gone out, but no
  // program, name or update follows.
  for (const bool cancelled : {true, false}) {
    SCOPED_TRACE(cancelled ? "dialog cancelled" : "no file chosen");
    line.sim.clearReceived();
    // Earlier questions are dropped so that asked[1] is this round's file request.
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
    // Font and page are changed only once there are files to copy, so the output page stays in
    // view here.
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
  // A comment is cut from "#" up to the line feed, which stays, and the text is sent in lower
  // case. "# demo\r\n" becomes "\n", "DWELL 2\r\n" keeps its carriage return, and "1000 # a\r\n"
  // becomes "1000 \n" because its carriage return was part of the comment. "300" gets no line feed
  // added. One update closes all three files.
  const Bytes expected = START + programBlock("\ndwell 2\r\n1000 \n") + storeName("program") +
                         programBlock("duty 25\n2000\n") + storeName("a.b") + programBlock("300") +
                         storeName("readme") + UPDATE;
  EXPECT_EQ(line.wire(expected), expected);
  EXPECT_EQ(flashNames(), (std::vector<std::string>{"program", "a.b", "readme"}));

  // One text for each file, then the update and the end. The paths appear in full here, while the
  // flash names come from the bare names.
  EXPECT_EQ(window.painted,
            (std::vector<std::string>{copying(0, 3, paths[0]), copying(1, 3, paths[1]),
                                      copying(2, 3, paths[2]), UPDATING, DONE}));
  EXPECT_EQ(window.fontPoints, 10);
  EXPECT_EQ(window.page, MESSAGE_PAGE);
  EXPECT_EQ(window.errorText, "untouched");  // nothing skipped
  // Each program block moved the bar, which is hidden again after it.
  EXPECT_GE(window.progressCalls, 3 * 3);
  EXPECT_EQ(window.progressTotal, 0u);
  expectMessages({DONE_MESSAGE});
  EXPECT_EQ(line.device.isOpen, 0);
}

TEST_F(CopyTest, EmptyFilesAreSkippedAndListed) {
  const std::vector<std::string> paths = {file("none.frq", ""), file("one.frq", "1\n"),
                                          file("zero.frq", ""), file("two.frq", "2\n")};
  // Skipped files do not count as failures: the outcome is Done and the update is sent as usual.
  EXPECT_EQ(copy(paths), CommandOutcome::Done);
  const Bytes expected = START + programBlock("1\n") + storeName("one") + programBlock("2\n") +
                         storeName("two") + UPDATE;
  EXPECT_EQ(line.wire(expected), expected);
  EXPECT_EQ(window.errorText,
            "Skipping empty file:" + paths[0] + "\nSkipping empty file:" + paths[2] + "\n");
  // A skipped file still uses up its number, so the two real ones are 1/4 and 3/4. For an empty
  // file the skip text comes at once, with no "Copying file" text before it.
  EXPECT_EQ(window.painted, (std::vector<std::string>{CAUTION + "Skipping empty file:" + paths[0],
                                                      copying(1, 4, paths[1]),
                                                      CAUTION + "Skipping empty file:" + paths[2],
                                                      copying(3, 4, paths[3]), UPDATING, DONE}));
  expectMessages({{"Done copying file(s)          \n\nSkipped:\n  " + paths[0] + ": empty\n  " +
                       paths[2] + ": empty",
                   " Done ", "info"}});
  EXPECT_EQ(flashNames(), (std::vector<std::string>{"one", "two"}));
}

// A file with nothing to send is skipped like an empty one: a store-name
// record without its program block would file the program the generator
// received last under the file's name.
TEST_F(CopyTest, FilesWithOnlyCommentsOrBlanksAreSkippedAndListed) {
  // Covers a comment without a line feed, several comments with blanks and empty lines around
  // them, and blanks alone. The first two kinds count as only comments, the last as blank. Files
  // that can be sent stand at both ends, to show that the loop goes on.
  const std::vector<std::string> paths = {file("first.frq", "1\n"),
                                          file("notes.frq", "# only a comment"),
                                          file("more.frq", "# one\n  # two\r\n\n"),
                                          file("blank.frq", " \n\t\n"), file("last.frq", "2\n")};
  EXPECT_EQ(copy(paths), CommandOutcome::Done);
  const Bytes expected = START + programBlock("1\n") + storeName("first") + programBlock("2\n") +
                         storeName("last") + UPDATE;
  EXPECT_EQ(line.wire(expected), expected);
  EXPECT_EQ(flashNames(), (std::vector<std::string>{"first", "last"}));
  EXPECT_EQ(window.errorText, "Skipping file with only comments:" + paths[1] +
                                  "\nSkipping file with only comments:" + paths[2] +
                                  "\nSkipping blank file:" + paths[3] + "\n");
  // Unlike an empty file, each of these is announced as being copied before it is found to hold
  // nothing to send, so it paints two texts: "Copying file 1/5" and then the skip.
  EXPECT_EQ(
      window.painted,
      (std::vector<std::string>{
          copying(0, 5, paths[0]), copying(1, 5, paths[1]),
          CAUTION + "Skipping file with only comments:" + paths[1], copying(2, 5, paths[2]),
          CAUTION + "Skipping file with only comments:" + paths[2], copying(3, 5, paths[3]),
          CAUTION + "Skipping blank file:" + paths[3], copying(4, 5, paths[4]), UPDATING, DONE}));
  expectMessages(
      {{"Done copying file(s)          \n\nSkipped:\n  " + paths[1] + ": only comments\n  " +
            paths[2] + ": only comments\n  " + paths[3] + ": only blanks",
        " Done ", "info"}});
}

// With nothing stored yet there is nothing to make visible, so the command ends with the refusal
// alone: no update and no closing list. A file that cannot be opened behaves differently, since
// the update follows even when it comes first.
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
    // Received bytes and questions are cleared for each case, because the wire and the message
    // count are compared exactly.
    line.sim.clearReceived();
    prompter.asked.clear();
    // The second file is a good one, so an empty wire after START shows that the refusal ends the
    // loop instead of skipping one file.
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
  // The first name has exactly 32 characters and passes. The second is refused, which ends the
  // loop, so the third is listed as not tried and its own fault, 33 characters, is not mentioned.
  const std::vector<std::string> paths = {file(longest + ".frq", "1\n"),
                                          file("\xE2\x82\xAC.frq", "2\n"),
                                          file(longest + "x.frq", "3\n")};
  EXPECT_EQ(copy(paths), CommandOutcome::Failed);
  const Bytes expected = START + programBlock("1\n") + storeName(longest) + UPDATE;
  EXPECT_EQ(line.wire(expected), expected);
  // The refusal is shown when it happens; the closing message comes after the update and sorts the
  // paths into stored, not stored and not tried.
  expectMessages(
      {{"File name holds a character that the generator cannot take (only single-byte "
        "characters can be stored):     \n\n  \xE2\x82\xAC",
        "Name not allowed", "warning"},
       notEveryFile("\n\nStored:\n  " + paths[0] + " as \"" + longest + "\"\n\nNot stored:\n  " +
                    paths[1] + ": its name is not allowed\n\nNot tried:\n  " + paths[2])});
  EXPECT_EQ(flashNames(), std::vector<std::string>{longest});
  // The last painted text takes the place of DONE, so the page does not claim a finished copy.
  EXPECT_EQ(window.painted.back(), "\nNot every file was copied");

  // And the same for a name that is too long, or one the display cannot show.
  const struct {
    std::string bareName;
    std::vector<std::string> refusal;
    const char* why;
  } cases[] = {
      {longest + "x.frq",
       {"File name too long. Maximum is 32 characters:     \n\n  " + longest + "x", "Name too long",
        "warning"},
       "its name is too long"},
      {"a\tb.frq",
       {"File name cannot be shown by the generator: it holds a control character, or begins "
        "or ends with a blank:     \n\n  \"a\\tb\"",
        "Name not allowed", "warning"},
       "its name is not allowed"},
      {" .frq",
       {"File name cannot be shown by the generator: it holds a control character, or begins "
        "or ends with a blank:     \n\n  \" \"",
        "Name not allowed", "warning"},
       "its name is not allowed"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bareName);
    line.sim.clearReceived();
    prompter.asked.clear();
    const std::string refused = file(c.bareName, "3\n");
    // The refused file is the last one here, so the closing message has no "Not tried" part. What
    // goes over the wire is the same as above, which is why expected is used again.
    copy({paths[0], refused});
    EXPECT_EQ(line.wire(expected), expected);
    expectMessages({c.refusal, notEveryFile("\n\nStored:\n  " + paths[0] + " as \"" + longest +
                                            "\"\n\nNot stored:\n  " + refused + ": " + c.why)});
  }
}

TEST_F(CopyTest, FileThatCannotBeOpenedStopsTheLoopButNotTheUpdate) {
  // Serves twice: as the good file around the failing one, and as the plain file that the first
  // case wrongly uses as a folder in its path.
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
    // The good file comes second, so it is listed as not tried and its program must not appear on
    // the wire.
    copy({c.path, regular});
    EXPECT_EQ(line.wire(START + UPDATE), START + UPDATE);
    expectMessages({{"Cannot open " + c.bareName, "Error", "error"},
                    notEveryFile("\n\nNot stored:\n  " + c.path +
                                 ": it cannot be opened\n\nNot tried:\n  " + regular)});
    EXPECT_EQ(line.device.isOpen, 0);

    // As the second file: the first stays stored.
    line.sim.clearReceived();
    prompter.asked.clear();
    // The same path stands before and after the failing one. It is sent once and listed twice, as
    // stored and as not tried, so the lists go by position and not by path.
    copy({regular, c.path, regular});
    const Bytes expected = START + programBlock("1\n") + storeName("plain") + UPDATE;
    EXPECT_EQ(line.wire(expected), expected);
    expectMessages({{"Cannot open " + c.bareName, "Error", "error"},
                    notEveryFile("\n\nStored:\n  " + regular + " as \"plain\"\n\nNot stored:\n  " +
                                 c.path + ": it cannot be opened\n\nNot tried:\n  " + regular)});
  }
}

// A file larger than any program Run takes is named with the bound before
// anything is read or anything of the copy is sent (only the stop before the
// file choice went out): a copy that could never go through is not begun.
TEST_F(CopyTest, FileOverTheProgramBoundIsRefusedBeforeTheCopy) {
  const std::string first = file("first.frq", "1\n");
  const std::string huge = file("huge.frq", "");
  // Sparse: it claims 5 GB and takes no room.
  ASSERT_EQ(::truncate(huge.c_str(), 5LL << 30), 0);
  const std::string over = file("over.frq", "");
  // One byte over the bound: 64 * 1048576 + 1 = 67108865. Together with the file of exactly
  // 67108864 bytes below, it pins down where the limit lies.
  ASSERT_EQ(::truncate(over.c_str(), (64LL << 20) + 1), 0);
  const std::string bound = file("bound.frq", "");
  ASSERT_EQ(::truncate(bound.c_str(), 64LL << 20), 0);
  // The good file comes first and is still not sent, so the sizes of all files are checked before
  // the loop starts. The file at the bound is missing from the message: exactly 64 MB is allowed.
  // Both larger files are named in a single message.
  EXPECT_EQ(copy({first, huge, over, bound}), CommandOutcome::Failed);
  EXPECT_EQ(line.wire(START), START);
  expectMessages(
      {{"huge.frq is too large to copy: 5368709120 bytes, and at most 67108864 (64 MB) "
        "can be copied.\nover.frq is too large to copy: 67108865 bytes, and at most "
        "67108864 (64 MB) can be copied.\nNothing was copied.",
        "Error", "warning"}});
  EXPECT_TRUE(flashNames().empty());
  EXPECT_EQ(line.device.isOpen, 0);
}

// A failed exchange ends the loop; its message says what happened, the
// file-system update follows, and the closing message lists every file.
TEST_F(CopyTest, FailedExchangeEndsTheLoopAndIsToldAsItHappened) {
  // The silent cases have to wait out their reads; a short timeout keeps the test quick.
  line.device.readTimeoutMs = 20;
  const std::string first = file("first.frq", "1\n");
  const std::string second = file("second.frq", "2\n");
  const Bytes firstBlock = programBlock("1\n");
  const struct {
    const char* what;
    vornsim::Fault fault;
    // What was sent before the failure. A missing attention answer stops after the single 0x08, a
    // failed program leaves out the name record, and a failed store has sent both.
    Bytes wire;  // after START, before the update
    std::string message;
    // The reason as it stands in the closing list. It is kept apart from the message because a
    // store failure words the two differently: the message begins with "Could not write to flash".
    std::string why;
    // A refusal by the generator gives Refused; silence, at the attention byte or at a command,
    // gives NoAnswer. The update that succeeds afterwards does not turn the outcome into Done.
    CommandOutcome outcome;
  } cases[] = {
      {"program refused", fault(FaultKind::Refuse, 0x0D), firstBlock,
       "Could not copy first.frq:\nthe generator refused the program     ",
       "the generator refused the program", CommandOutcome::Refused},
      {"no attention before the program",
       fault(FaultKind::Silence, 0x08),
       {0x08},
       "Could not copy first.frq:\nthe generator does not respond     ",
       "the generator does not respond",
       CommandOutcome::NoAnswer},
      {"no answer to the program", fault(FaultKind::Silence, 0x0D), firstBlock,
       "Could not copy first.frq:\nno valid answer from the generator to the program     ",
       "no valid answer from the generator to the program", CommandOutcome::NoAnswer},
      {"store refused", fault(FaultKind::Refuse, 0x0E), firstBlock + storeName("first"),
       "Could not write to flash     \nfirst.frq: the generator refused to store it",
       "the generator refused to store it", CommandOutcome::Refused},
      {"no answer to the store", fault(FaultKind::Silence, 0x0E), firstBlock + storeName("first"),
       "Could not write to flash     \nfirst.frq: no valid answer from the generator",
       "no valid answer from the generator", CommandOutcome::NoAnswer},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    line.sim.clearReceived();
    // A fault left over from the last case would otherwise strike in this one too and change where
    // the copy stops.
    line.sim.clearFaults();
    prompter.asked.clear();
    line.sim.addFault(c.fault);
    prompter.answerMessage(prompts::Answer::Ok);
    prompter.answerFiles({first, second});
    EXPECT_EQ(copyToRire(line.device, window, folder.path()), c.outcome);
    // A late byte must not be read as the update's answer: none comes.
    const Bytes expected = START + c.wire + UPDATE;
    EXPECT_EQ(line.wire(expected), expected);
    // The second file is listed as not tried in every case, whichever step failed, and the first
    // is never listed as stored.
    expectMessages({{c.message, "Error", "info"},
                    notEveryFile("\n\nNot stored:\n  " + first + ": " + c.why +
                                 "\n\nNot tried:\n  " + second)});
    EXPECT_TRUE(flashNames().empty());
    EXPECT_EQ(line.device.isOpen, 0);
  }
}

TEST_F(CopyTest, GeneratorGoneDuringTheProgramIsToldForTheFile) {
  // The line goes once the attention before the program block is answered.
  line.sim.addFault(fault(FaultKind::Unplug, 0x08, 1, 1));
  const std::string first = file("first.frq", "1\n");
  // Only that the copy did not succeed is fixed here, not which failure is reported, as that
  // depends on how the lost line shows itself.
  EXPECT_NE(copy({first}), CommandOutcome::Done);
  // The program's failure, then the update that cannot be written either.
  const auto shown = messages();
  ASSERT_EQ(shown.size(), 2u);
  // rfind with position 0 tests for a prefix. The reason after the path is left open, and the full
  // text is printed if the check fails.
  EXPECT_EQ(
      shown[1].text.rfind("Could not update file system     \n\nNot stored:\n  " + first + ": ", 0),
      0u)
      << shown[1].text;
  EXPECT_TRUE(flashNames().empty());
  EXPECT_EQ(line.device.isOpen, 0);
}

TEST_F(CopyTest, UpdateWithoutAnswer) {
  line.device.readTimeoutMs = 10;
  // Only the update goes unanswered: the program and its name are accepted, so the file was sent
  // but not confirmed by the update.
  line.sim.addFault(fault(FaultKind::Silence, 0x11));
  const std::string path = file("first.frq", "1\n");
  EXPECT_EQ(copy({path, file("empty.frq", "")}), CommandOutcome::NoAnswer);
  const Bytes expected = START + programBlock("1\n") + storeName("first") + UPDATE;
  EXPECT_EQ(line.wire(expected), expected);
  // A single message, because no file failed. The file is listed as sent rather than stored, and
  // the skipped one keeps its own list.
  expectMessages(
      {{"Could not update file system     \n\nSent, but the generator may not keep "
        "them without the update:\n  " +
            path + " as \"first\"\n\nSkipped:\n  " + folder / "empty.frq" + ": empty",
        "Error", "info"}});
  // UPDATING stays the last text: without an answer to the update neither DONE nor another closing
  // text is painted.
  EXPECT_EQ(
      window.painted,
      (std::vector<std::string>{
          copying(0, 2, path), CAUTION + "Skipping empty file:" + folder / "empty.frq", UPDATING}));
  // Painted while the program block went out (before and after its one
  // piece), and between the 40 reads of the update's reply.
  EXPECT_EQ(window.keepAlives, 2 + 39);
  EXPECT_EQ(line.device.isOpen, 0);
}

TEST_F(CopyTest, GeneratorNotThere) {
  line.sim.unplug();
  // No file answer is queued: the command must give up before it reaches the file choice.
  prompter.answerMessage(prompts::Answer::Ok);
  copyToRire(line.device, window, folder.path());
  ASSERT_EQ(prompter.asked.size(), 2u);
  // Checked directly and not through expectMessages, which would skip this second question as if
  // it were the file request. The icon is Information, although the title says "Error".
  expectMessage(prompter.asked[1], "Cannot open device     ", "Error", Icon::Information);
  EXPECT_EQ(line.device.isOpen, 0);
}

}  // namespace
