// What the window keeps of the user's text when things go wrong, and what it
// offers back: the text kept by an earlier run, the backup of a save that was
// cut short, an exception that escapes a command, a program file too large
// to open; and the file cases of Save: after GRS Hits, and over a file that
// changed on disk.
#include <gtest/gtest.h>
#include <wx/statusbr.h>

#include <chrono>
#include <filesystem>
#include <new>
#include <stdexcept>
#include <string>

#include "app/command_ids.h"
#include "app/program_editor.h"
#include "common/recovery.h"
#include "gui_test.h"
#include "run/grs_hits.h"
#include "scripted_prompter.h"

namespace {

using prompts::Answer;

struct RecoveryWindowTest : ::testing::Test {
  void SetUp() override {
    std::filesystem::create_directories(folder / "bin");
    // The test program's state folder: whatever is there belongs to this test.
    dropKeptTexts();
    for (const InterruptedSave& save : findInterruptedSaves(stateFolder()))
      dropInterruptedSave(save);
  }
  void TearDown() override {
    if (frame) closeFrame(frame);
    dropKeptTexts();
  }
  static void dropKeptTexts() {
    for (const RecoveredText& kept : findRecoveredTexts(stateFolder())) dropRecoveredText(kept);
  }
  void start(const std::vector<wxString>& args = {}) {
    frame = makeFrame(folder, args);
    waitForStartupStop(frame);
  }

  TempFolder folder;
  ScriptedPrompter prompter;
  MyFrame* frame = nullptr;
};

TEST_F(RecoveryWindowTest, KeptTextIsOfferedAtTheNextStart) {
  const std::string program = folder / "p.frq";
  putFile(program, "on disk\n");
  struct Case {
    const char* name;
    Answer answer;
    bool restored, stillKept;
  };
  for (const Case& c :
       {Case{"Restore", Answer::Ok, true, false}, Case{"Discard", Answer::Discard, false, false},
        Case{"Keep for Later", Answer::Cancel, false, true}}) {
    SCOPED_TRACE(c.name);
    RecoveredText kept;
    kept.text = "1500\ndwell 60\n";
    kept.programPath = program;
    std::string error;
    ASSERT_TRUE(keepRecoveredText(stateFolder(), kept, error)) << error;
    prompter.asked.clear();
    prompter.answerMessage(c.answer);
    start({"-r", wxString::FromUTF8(program)});
    ASSERT_EQ(prompter.asked.size(), 1u);
    EXPECT_EQ(prompter.asked[0].title, "Unsaved Text");
    EXPECT_EQ(prompter.asked[0].buttons, prompts::Buttons::RestoreDiscardKeep);
    EXPECT_NE(prompter.asked[0].text.find(program), std::string::npos);
    EXPECT_EQ(findRecoveredTexts(stateFolder()).size(), c.stillKept ? 1u : 0u);
    if (c.restored) {
      EXPECT_EQ(frame->editor()->GetValue(), "1500\ndwell 60\n");
      EXPECT_TRUE(frame->editor()->IsModified());
      EXPECT_EQ(frame->GetTitle(), "*" + program + " - Vorn");
      // Save writes it to its file without asking: the restored text is the
      // user's edit of what is on disk.
      sendCommand(frame, ID_SAVE);
      EXPECT_EQ(fileBytes(program), "1500\ndwell 60\n");
      putFile(program, "on disk\n");
    } else {
      EXPECT_EQ(frame->editor()->GetValue(), "on disk\n");
      EXPECT_FALSE(frame->editor()->IsModified());
    }
    closeFrame(frame);
    frame = nullptr;
    dropKeptTexts();
  }
}

// Two windows that ended unsaved (or one, then a later crash) kept two files:
// the next start offers each, the newest first, and one restored or
// discarded leaves the other.
TEST_F(RecoveryWindowTest, EachKeptTextIsOffered) {
  std::string error;
  RecoveredText first, second;
  first.text = "first\n";
  first.programPath = folder / "first.frq";
  second.text = "second\n";
  ASSERT_TRUE(keepRecoveredText(stateFolder(), first, error)) << error;
  ASSERT_TRUE(keepRecoveredText(stateFolder(), second, error)) << error;
  std::filesystem::last_write_time(
      second.file, std::filesystem::last_write_time(first.file) + std::chrono::seconds(1));
  prompter.answerMessage(Answer::Cancel);
  prompter.answerMessage(Answer::Discard);
  start();
  ASSERT_EQ(prompter.asked.size(), 2u);
  for (const Question& q : prompter.asked) {
    EXPECT_EQ(q.title, "Unsaved Text");
    EXPECT_EQ(q.buttons, prompts::Buttons::RestoreDiscardKeep);
  }
  EXPECT_NE(prompter.asked[0].text.find("the text of a new program"), std::string::npos);
  EXPECT_NE(prompter.asked[1].text.find("the text of " + first.programPath), std::string::npos);
  // The newest kept for later, the other discarded.
  const std::vector<RecoveredText> left = findRecoveredTexts(stateFolder());
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left[0].text, "second\n");
}

TEST_F(RecoveryWindowTest, ASaveCutShortIsToldWithItsBackup) {
  const std::string target = folder / "p.frq";
  const std::string backup = folder / "p.frq.Ab12Cd";
  for (const bool restore : {true, false}) {
    SCOPED_TRACE(restore ? "put back" : "left");
    putFile(target, "half a te");
    putFile(backup, "the former text\n");
    std::filesystem::create_directories(stateFolder());
    putFile(stateFolder() + "/save-Xy12Zw", target + "\n" + backup + "\n");
    prompter.asked.clear();
    prompter.answerMessage(restore ? Answer::Ok : Answer::Cancel);
    start();
    ASSERT_EQ(prompter.asked.size(), 1u);
    EXPECT_EQ(prompter.asked[0].title, "Save Cut Short");
    EXPECT_NE(prompter.asked[0].text.find(backup), std::string::npos);
    EXPECT_EQ(fileBytes(target), restore ? "the former text\n" : "half a te");
    EXPECT_EQ(std::filesystem::exists(backup), !restore);
    // Told once.
    EXPECT_TRUE(findInterruptedSaves(stateFolder()).empty());
    closeFrame(frame);
    frame = nullptr;
  }
}

TEST_F(RecoveryWindowTest, AnExceptionThatEscapesACommandIsReported) {
  start();
  frame->editor()->SetValue("dwell 5\n");
  frame->editor()->AppendText("1000\n");
  ASSERT_TRUE(frame->editor()->IsModified());
  struct Case {
    const char* name;
    std::function<void()> fail;
    std::string why;
  };
  const Case cases[] = {
      {"out of memory", [] { throw std::bad_alloc(); }, "there was not enough memory for it"},
      {"a failure", [] { throw std::runtime_error("the disk is gone"); }, "the disk is gone"},
      {"anything else", [] { throw 42; }, "an unknown failure"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto handler = [&](wxCommandEvent&) { c.fail(); };
    frame->Bind(wxEVT_MENU, handler, ID_NO_ACTION);
    prompter.asked.clear();
    sendCommand(frame, ID_NO_ACTION);
    frame->Unbind(wxEVT_MENU, handler, ID_NO_ACTION);
    ASSERT_EQ(prompter.asked.size(), 1u);
    expectMessage(prompter.asked[0],
                  "The command could not finish: " + c.why +
                      ".\nThe program text stays in the editor, and a copy is kept in " +
                      frame->recoveryFileName() + ".",
                  "Error", prompts::Icon::Error);
    EXPECT_EQ(frame->editor()->GetValue(), "dwell 5\n1000\n");
    // One file for this window: a later keep replaces its own earlier one.
    const std::vector<RecoveredText> kept = findRecoveredTexts(stateFolder());
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].file, frame->recoveryFileName());
    EXPECT_EQ(kept[0].text, "dwell 5\n1000\n");
  }
  EXPECT_TRUE(isTopLevel(frame));
  // The window goes on working.
  prompter.answerMessage(Answer::Discard);
}

TEST_F(RecoveryWindowTest, AProgramFileTooLargeIsRefusedWithItsSize) {
  const std::string huge = folder / "huge.frq";
  putFile(huge, "");
  std::filesystem::resize_file(huge, 3ull << 30);
  start({"-r", wxString::FromUTF8(huge)});
  ASSERT_EQ(prompter.asked.size(), 1u);
  expectMessage(prompter.asked[0],
                "Could not open the file " + huge +
                    " (it has 3.0 GB; a program file can have at most 256.0 MB).",
                "Open File", prompts::Icon::Error);
  EXPECT_EQ(frame->GetTitle(), "Vorn");
  EXPECT_TRUE(frame->programFile().path().empty());
}

// GRS Hits replaces the text with hits that belong to no file: Save asks for
// a name and never overwrites the program they came from.
TEST_F(RecoveryWindowTest, SaveAfterGrsHitsAsksForAName) {
  const std::string program = folder / "p.frq";
  putFile(program, "dwell 5\n1000\n");
  start({"-r", wxString::FromUTF8(program)});
  addHit(makeGrsHit("1000.000", "50.0", "2000.000", "25.0"), frame->generator().grsHits());
  sendCommand(frame, ID_GRS_HITS);
  EXPECT_EQ(frame->GetTitle(), "*Vorn");
  EXPECT_TRUE(frame->programFile().path().empty());
  prompter.cancelFiles();
  sendCommand(frame, ID_SAVE);
  ASSERT_FALSE(prompter.asked.empty());
  EXPECT_EQ(prompter.asked.back().kind, Question::Files);
  EXPECT_EQ(prompter.asked.back().text, "Save program file");
  EXPECT_EQ(fileBytes(program), "dwell 5\n1000\n");
  prompter.answerMessage(Answer::Discard);
}

// A file changed on disk since it was opened: Save asks, and Cancel leaves
// the other program's version alone.
TEST_F(RecoveryWindowTest, SaveOverAFileChangedOnDiskAsks) {
  const std::string program = folder / "p.frq";
  putFile(program, "dwell 5\n");
  start({"-r", wxString::FromUTF8(program)});
  frame->editor()->AppendText("1000\n");
  // Another program writes the file (another size, so the change shows
  // whatever the clock's grain).
  putFile(program, "changed elsewhere\n");
  prompter.answerMessage(Answer::Cancel);
  sendCommand(frame, ID_SAVE);
  ASSERT_EQ(prompter.asked.size(), 1u);
  EXPECT_EQ(prompter.asked[0].title, "Save File");
  EXPECT_EQ(prompter.asked[0].buttons, prompts::Buttons::OkCancel);
  EXPECT_EQ(fileBytes(program), "changed elsewhere\n");
  EXPECT_TRUE(frame->editor()->IsModified());
  // Saved here, it is the editor's again: the next Save asks nothing.
  prompter.answerMessage(Answer::Ok);
  sendCommand(frame, ID_SAVE);
  EXPECT_EQ(fileBytes(program), "dwell 5\n1000\n");
  prompter.asked.clear();
  frame->editor()->AppendText("2000\n");
  sendCommand(frame, ID_SAVE);
  EXPECT_TRUE(prompter.asked.empty());
  EXPECT_EQ(fileBytes(program), "dwell 5\n1000\n2000\n");
}

}  // namespace
