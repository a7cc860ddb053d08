// The question about unsaved edits: New, Open, GRS Hits, Exit and the close
// box ask Save, Discard or Cancel before they replace or drop a changed text,
// and never ask about an unchanged one.
#include <gtest/gtest.h>
#include <wx/textctrl.h>

#include <filesystem>
#include <functional>
#include <string>

#include "app/command_ids.h"
#include "app/program_editor.h"
#include "gui_test.h"
#include "run/grs_hits.h"
#include "scripted_prompter.h"

namespace {

using prompts::Answer;

const char* const HITS_TEXT = "duty 50.0\n1000.000\n\n";

struct Command {
  const char* name;
  const char* title;
  // Gives the command; goesOn: whether the answers so far let it go on (Open
  // then shows its file dialog).
  std::function<void(MyFrame*, bool goesOn)> give;
  // Whether the command did its work (the text replaced, or the window gone).
  std::function<bool(MyFrame*)> done;
  bool closes = false;
};

struct UnsavedEditsTest : MainWindowTest {
  std::string saved, other;
  std::vector<Command> commands;

  void SetUp() override {
    MainWindowTest::SetUp();
    saved = folder / "a.frq";
    other = folder / "b.frq";
    putFile(other, "other\n");
    auto window = [](MyFrame* f) { return !isTopLevel(f); };
    commands = {
        {"New", "New File", [](MyFrame* f, bool) { sendCommand(f, ID_NEW); },
         [&](MyFrame* f) {
           return frame->editor()->GetValue().empty() && f->GetTitle() == "Vorn";
         }},
        {"Open", "Open File",
         [this](MyFrame* f, bool goesOn) {
           if (goesOn) prompter.answerFiles({other});
           sendCommand(f, ID_OPEN);
         },
         [&](MyFrame*) { return frame->editor()->GetValue() == "other\n"; }},
        {"GRS Hits", "GRS Hits", [](MyFrame* f, bool) { sendCommand(f, ID_GRS_HITS); },
         [&](MyFrame*) { return frame->editor()->GetValue() == HITS_TEXT; }},
        {"Exit", "Exit", [](MyFrame* f, bool) { sendCommand(f, ID_EXIT); },
         [window](MyFrame* f) { return WaitFor([&] { return window(f); }); }, true},
        {"close box", "Exit", [](MyFrame* f, bool) { f->Close(); },
         [window](MyFrame* f) { return WaitFor([&] { return window(f); }); }, true},
    };
  }
  // A window whose editor holds the file a.frq ("saved\n"), or a text that
  // never had a file, with "typed\n" typed over it.
  void editedWindow(bool withFile) {
    if (!frame) {
      frame = makeFrame(folder);
      waitForStartupStop(frame);
    }
    frame->editor()->DiscardEdits();  // what an earlier case left is no concern here
    // A new window's poller starts with no hits.
    addHit(makeGrsHit("1000.000", "50.0", "", ""), frame->generator().grsHits());
    if (withFile) {
      putFile(saved, "saved\n");
      prompter.answerFiles({saved});
      sendCommand(frame, ID_OPEN);
    } else {
      sendCommand(frame, ID_NEW);
    }
    frame->editor()->SetValue("typed\n");
    frame->editor()->MarkDirty();
    prompter.asked.clear();
  }
  // After a command that closed the window.
  void forget(const Command& c) {
    if (c.closes && !isTopLevel(frame)) frame = nullptr;
  }
};

// A text opened from a file: Save writes it there and the command goes on,
// Discard goes on without writing, Cancel stops the command.
TEST_F(UnsavedEditsTest, EachCommandAndAnswer) {
  for (const Command& c : commands) {
    for (const Answer answer : {Answer::Save, Answer::Discard, Answer::Cancel}) {
      SCOPED_TRACE(std::string(c.name) + (answer == Answer::Save      ? " / Save"
                                          : answer == Answer::Discard ? " / Discard"
                                                                      : " / Cancel"));
      editedWindow(true);
      prompter.answerMessage(answer);
      c.give(frame, answer != Answer::Cancel);
      ASSERT_GE(prompter.asked.size(), 1u);
      expectSaveQuestion(prompter.asked[0], "Save the changes to a.frq?", c.title);
      EXPECT_EQ(fileBytes(saved), answer == Answer::Save ? "typed\n" : "saved\n");
      if (answer == Answer::Cancel) {
        EXPECT_EQ(prompter.asked.size(), 1u);
        EXPECT_TRUE(isTopLevel(frame));
        EXPECT_EQ(frame->editor()->GetValue(), "typed\n");
        EXPECT_TRUE(frame->editor()->IsModified());
        EXPECT_EQ(frame->GetTitle(), "*" + saved + " - Vorn");  // still unsaved
      } else {
        EXPECT_TRUE(c.done(frame));
      }
      forget(c);
    }
  }
  if (frame) frame->editor()->DiscardEdits();
}

// A text that never had a file: Save takes the Save As road; the command goes
// on only when the text was saved there.
TEST_F(UnsavedEditsTest, SaveOfATextWithoutAFile) {
  const std::string chosen = folder / "c.frq";
  const std::string unwritable = folder / "b.frq/c.frq";  // through a file, for root too
  for (const Command& c : commands) {
    for (const std::string& target : {chosen, unwritable, std::string()}) {
      SCOPED_TRACE(std::string(c.name) + " / " + (target.empty() ? "cancelled" : target));
      std::filesystem::remove(chosen);
      editedWindow(false);
      prompter.answerMessage(Answer::Save);
      if (target.empty()) {
        prompter.cancelFiles();
      } else {
        prompter.answerFiles({target});
      }
      const bool saves = target == chosen;
      c.give(frame, saves);
      expectSaveQuestion(prompter.asked.at(0), "Save the new program?", c.title);
      EXPECT_EQ(prompter.asked.at(1).files.message, "Save program file");
      if (saves) {
        EXPECT_EQ(fileBytes(chosen), "typed\n");
        EXPECT_TRUE(c.done(frame));
      } else {
        EXPECT_FALSE(std::filesystem::exists(chosen));
        EXPECT_TRUE(isTopLevel(frame));
        EXPECT_EQ(frame->editor()->GetValue(), "typed\n");
        EXPECT_EQ(frame->GetTitle(), "*Vorn");  // still unsaved
      }
      forget(c);
    }
  }
  if (frame) frame->editor()->DiscardEdits();
}

// The question names the file Save writes: after "-r" that is the given file,
// not the one the settings remembered.
TEST_F(UnsavedEditsTest, QuestionNamesTheFileSaveWrites) {
  closeFrame(frame);
  putFile(saved, "saved\n");
  putFile(settingsPath(folder), "filename=a.frq\npath=" + saved + "\n");
  frame = makeFrame(folder, {"-r", other});
  waitForStartupStop(frame);
  frame->editor()->SetValue("typed\n");
  frame->editor()->MarkDirty();
  prompter.answerMessage(Answer::Save);
  sendCommand(frame, ID_NEW);
  expectSaveQuestion(prompter.asked.at(0), "Save the changes to b.frq?", "New File");
  EXPECT_EQ(fileBytes(other), "typed\n");
  EXPECT_EQ(fileBytes(saved), "saved\n");
}

// An unchanged text, just opened, just saved, or new, is never asked about.
TEST_F(UnsavedEditsTest, UnchangedTextIsNotAskedAbout) {
  for (const Command& c : commands) {
    for (const char* state : {"opened", "saved", "new"}) {
      SCOPED_TRACE(std::string(c.name) + " / " + state);
      editedWindow(std::string(state) != "new");
      if (std::string(state) == "saved") {
        sendCommand(frame, ID_SAVE);
      } else {
        frame->editor()->DiscardEdits();  // as loaded or created
      }
      c.give(frame, true);
      EXPECT_TRUE(c.done(frame));
      EXPECT_EQ(prompter.asked.size(), c.name == std::string("Open") ? 1u : 0u);
      forget(c);
    }
  }
  // Replaced by GRS Hits: in no file yet, so Exit asks.
  editedWindow(true);
  frame->editor()->DiscardEdits();
  sendCommand(frame, ID_GRS_HITS);
  EXPECT_TRUE(frame->editor()->IsModified());
  prompter.answerMessage(Answer::Cancel);
  sendCommand(frame, ID_EXIT);
  EXPECT_EQ(prompter.asked.size(), 1u);
  EXPECT_TRUE(isTopLevel(frame));
  frame->editor()->DiscardEdits();
}

}  // namespace
