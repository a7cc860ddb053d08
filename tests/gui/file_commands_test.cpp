// New, Open, Save, Save As and Goto Line through the real main window.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include <filesystem>
#include <string>

#include "app/command_ids.h"
#include "app/program_editor.h"
#include "gui_test.h"
#include "scripted_prompter.h"

namespace {

const char* const WILDCARD =
    "Program Files(*.frq)|*.frq|Text Files(*.txt)|*.txt|All files(*.*)|*.*";

struct FileCommandsTest : MainWindowTest {
  void SetUp() override {
    MainWindowTest::SetUp();
    std::filesystem::create_directories(folder / "progs");
  }

  void open(const std::string& path) {
    prompter.answerFiles({path});
    sendCommand(frame, ID_OPEN);
  }
  std::string settings() const { return fileBytes(settingsPath(folder)); }
};

TEST_F(FileCommandsTest, OpenAdoptsTheFile) {
  const std::string path = folder / "progs/a.frq";
  putFile(path, "f 10\r\ng 2\n");
  open(path);
  ASSERT_EQ(prompter.asked.size(), 1u);
  const prompts::FileRequest& request = prompter.asked[0].files;
  EXPECT_EQ(request.message, "Open a program file");
  EXPECT_EQ(request.folder, "");
  EXPECT_EQ(request.defaultName, "");
  EXPECT_EQ(request.wildcard, WILDCARD);
  EXPECT_EQ(request.mode, prompts::FileMode::Open);
  EXPECT_FALSE(request.multiple);
  EXPECT_EQ(frame->editor()->GetValue(), "f 10\r\ng 2\n");
  EXPECT_EQ(frame->programFile().name(), "a.frq");
  EXPECT_EQ(frame->programFile().folder(), folder / "progs");
  EXPECT_EQ(frame->programFile().path(), path);
  EXPECT_EQ(frame->GetTitle(), path + " - Vorn");
  // The three keys of the file, then the list of recent files beside them.
  EXPECT_EQ(settings(), "filename=a.frq\ndir=" + (folder / "progs") + "\npath=" + path +
                            "\nrecentfile1=" + path + "\n");
}

TEST_F(FileCommandsTest, OpenCancelledChangesNothing) {
  prompter.cancelFiles();
  sendCommand(frame, ID_OPEN);
  EXPECT_EQ(frame->GetTitle(), "Vorn");
  EXPECT_FALSE(std::filesystem::exists(settingsPath(folder)));
}

// A file that cannot be read, is no regular file, or whose text the editor
// cannot hold whole is refused (a named pipe without blocking): the editor,
// the title, the file fields and the settings stay as they were, and Save
// still writes the file that was really opened. The failures hold for root.
TEST_F(FileCommandsTest, RefusedOpenIsNotAdopted) {
  const std::string zeroBytes("100\n200\n\0\n300\n", 14);
  putFile(folder / "progs/zero.frq", zeroBytes);
  putFile(folder / "progs/plain.frq", "f 1\n");
  std::filesystem::create_directories(folder / "progs/folder.frq");
  ASSERT_EQ(::mkfifo((folder / "progs/pipe.frq").c_str(), 0644), 0);
  const struct {
    const char* name;
    std::string path;
    const char* why;
  } cases[] = {
      {"gone between choice and read", folder / "progs/missing.frq", "No such file"},
      {"a zero byte in a text", folder / "progs/zero.frq", "it holds a zero byte"},
      {"a folder", folder / "progs/folder.frq", "Is a directory"},
      {"a named pipe", folder / "progs/pipe.frq", "not a regular file"},
      {"a device node", "/dev/null", "not a regular file"},
      {"a path through a file", folder / "progs/plain.frq/p.frq", "Not a directory"},
      {"a name too long", folder / ("progs/" + std::string(300, 'n')), "too long"},
  };
  const std::string path = folder / "progs/a.frq";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    putFile(path, "kept\n");
    open(path);
    frame->editor()->SetValue("edited\n");
    frame->editor()->MarkDirty();  // as typed
    frame->editor()->SetInsertionPoint(3);
    const std::string before = settings();
    prompter.asked.clear();
    prompter.answerMessage(prompts::Answer::Discard);  // the edits, asked about first
    open(c.path);
    ASSERT_EQ(prompter.asked.size(), 3u);
    expectSaveQuestion(prompter.asked[0], "Save the changes to a.frq?", "Open File");
    const Question& refusal = prompter.asked[2];
    expectMessage(refusal, refusal.text, "Open File", prompts::Icon::Error);
    EXPECT_NE(refusal.text.find(c.path), std::string::npos) << refusal.text;
    EXPECT_NE(refusal.text.find(c.why), std::string::npos) << refusal.text;
    EXPECT_EQ(frame->editor()->GetValue(), "edited\n");
    EXPECT_TRUE(frame->editor()->IsModified());
    EXPECT_EQ(frame->editor()->GetInsertionPoint(), 3);
    EXPECT_EQ(frame->programFile().path(), path);
    EXPECT_EQ(frame->programFile().name(), "a.frq");
    EXPECT_EQ(frame->programFile().folder(), folder / "progs");
    EXPECT_EQ(frame->GetTitle(), "*" + path + " - Vorn");  // the edits are still unsaved
    EXPECT_EQ(settings(), before);
    // Save still goes to the file that was really opened.
    prompter.asked.clear();
    sendCommand(frame, ID_SAVE);
    EXPECT_TRUE(prompter.asked.empty());
    EXPECT_EQ(fileBytes(path), "edited\n");
  }
  EXPECT_EQ(fileBytes(folder / "progs/zero.frq"), zeroBytes);
}

TEST_F(FileCommandsTest, SaveOfAnOpenedFileAsksNothingAndKeepsSettings) {
  const std::string path = folder / "progs/a.frq";
  putFile(path, "old\n");
  open(path);
  const std::string before = settings();
  prompter.asked.clear();
  frame->editor()->SetValue("new\r\ntext");
  sendCommand(frame, ID_SAVE);
  EXPECT_TRUE(prompter.asked.empty());
  EXPECT_EQ(fileBytes(path), "new\r\ntext");
  EXPECT_EQ(settings(), before);
  EXPECT_EQ(frame->GetTitle(), path + " - Vorn");
}

// Invalid UTF-8 is read as Latin-1, and a binary file without a zero byte as
// such text; either way Save gives the same bytes back.
TEST_F(FileCommandsTest, RoundTripKeepsTheBytes) {
  std::string binary;
  for (int round = 0; round < 4; ++round)
    for (int b = 1; b < 256; ++b) binary += static_cast<char>((b * 37 + round) % 255 + 1);
  const std::string cases[] = {binary, "caf\xE9 \xFF\r\nf 1\n",  // Latin-1
                               "\xEF\xBB\xBF"
                               "caf\xC3\xA9 \xE2\x82\xAC\r\n"};  // UTF-8
  for (const std::string& bytes : cases) {
    const std::string path = folder / "progs/r.frq";
    putFile(path, bytes);
    open(path);
    putFile(path, "overwritten");
    // Changed on disk since it was opened: Save asks first.
    prompter.answerMessage(prompts::Answer::Ok);
    sendCommand(frame, ID_SAVE);
    EXPECT_EQ(fileBytes(path), bytes);
  }
  EXPECT_EQ(frame->editor()->GetValue(), wxString::FromUTF8("\xEF\xBB\xBF"
                                                            "caf\xC3\xA9 \xE2\x82\xAC\r\n"));
}

TEST_F(FileCommandsTest, NewThenSaveAsksForAName) {
  const std::string first = folder / "progs/a.frq";
  putFile(first, "a\n");
  open(first);
  sendCommand(frame, ID_NEW);
  EXPECT_EQ(frame->editor()->GetValue(), "");
  EXPECT_EQ(frame->GetTitle(), "Vorn");
  EXPECT_EQ(frame->programFile().path(), "");
  EXPECT_EQ(frame->programFile().name(), "");
  EXPECT_EQ(frame->programFile().folder(), folder / "progs");

  // "É¶": written as Latin-1 these would be the bytes of another character.
  const wxString text = wxString::FromUTF8("b \xC3\x89\xC2\xB6\n");
  frame->editor()->SetValue(text);
  const std::string second = folder / "progs/b.frq";
  prompter.asked.clear();
  prompter.answerFiles({second});
  sendCommand(frame, ID_SAVE);
  ASSERT_EQ(prompter.asked.size(), 1u);
  const prompts::FileRequest& request = prompter.asked[0].files;
  EXPECT_EQ(request.message, "Save program file");
  EXPECT_EQ(request.folder, folder / "progs");
  EXPECT_EQ(request.defaultName, "");
  EXPECT_EQ(request.wildcard, WILDCARD);
  EXPECT_EQ(request.mode, prompts::FileMode::Save);
  EXPECT_EQ(fileBytes(second), "b \xC3\x89\xC2\xB6\n");  // a new text is UTF-8
  EXPECT_EQ(frame->programFile().path(), second);
  EXPECT_EQ(frame->programFile().name(), "b.frq");
  EXPECT_EQ(frame->GetTitle(), second + " - Vorn");
  EXPECT_EQ(settings(), "filename=b.frq\ndir=" + (folder / "progs") + "\npath=" + second +
                            "\nrecentfile1=" + second + "\nrecentfile2=" + first + "\n");
  // It reads back as it was written, and the next save keeps its encoding.
  open(second);
  EXPECT_EQ(frame->editor()->GetValue(), text);
  sendCommand(frame, ID_SAVE);
  EXPECT_EQ(fileBytes(second), "b \xC3\x89\xC2\xB6\n");
}

// Save As that is cancelled, or whose target cannot take the text, changes
// nothing: the editor keeps its text (still unsaved), the title and the
// settings stay, and nothing on disk is altered. The failures hold for root.
TEST_F(FileCommandsTest, SaveAsCancelledOrFailedChangesNothing) {
  putFile(folder / "progs/plain.frq", "f 1\n");
  std::filesystem::create_directories(folder / "progs/folder.frq");
  ASSERT_EQ(::mkfifo((folder / "progs/pipe.frq").c_str(), 0644), 0);
  frame->editor()->SetValue("text");
  frame->editor()->MarkDirty();
  prompter.cancelFiles();
  sendCommand(frame, ID_SAVE_AS);
  EXPECT_EQ(prompter.asked.size(), 1u);
  const struct {
    const char* name;
    std::string path;
    bool there;  // asked about before it is written over
  } failures[] = {
      {"a missing folder", folder / "no/such/folder/p.frq", false},
      {"a path through a file", folder / "progs/plain.frq/p.frq", false},
      {"a name too long", folder / ("progs/" + std::string(300, 'n')), false},
      {"a folder", folder / "progs/folder.frq", false},
      {"a named pipe", folder / "progs/pipe.frq", true},
  };
  for (const auto& c : failures) {
    SCOPED_TRACE(c.name);
    prompter.asked.clear();
    prompter.answerFiles({c.path});
    if (c.there) prompter.answerMessage(prompts::Answer::Ok);
    sendCommand(frame, ID_SAVE_AS);
    ASSERT_EQ(prompter.asked.size(), c.there ? 3u : 2u);
    const Question& failure = prompter.asked.back();
    expectMessage(failure, failure.text, "Save File", prompts::Icon::Error);
    EXPECT_NE(failure.text.find(c.path), std::string::npos);
  }
  EXPECT_EQ(frame->editor()->GetValue(), "text");
  EXPECT_TRUE(frame->editor()->IsModified());
  EXPECT_EQ(frame->programFile().path(), "");
  EXPECT_EQ(frame->GetTitle(), "*Vorn");
  EXPECT_FALSE(std::filesystem::exists(settingsPath(folder)));
  EXPECT_EQ(fileBytes(folder / "progs/plain.frq"), "f 1\n");
  EXPECT_TRUE(std::filesystem::is_fifo(folder / "progs/pipe.frq"));
  EXPECT_TRUE(std::filesystem::is_empty(folder / "progs/folder.frq"));
  frame->editor()->DiscardEdits();
}

// A program of 10 MB and more than 65535 lines loads whole and saves back
// byte for byte. Goto Line reaches its lines up to 65535 and says so past
// them, where it used to land on line 65535; a shorter text still takes a
// line past its end to its last line.
TEST_F(FileCommandsTest, LargeProgram) {
  std::string bytes;
  bytes.reserve(10u << 20);
  for (int line = 1; bytes.size() < (10u << 20); ++line)
    bytes += "freq " + std::to_string(line) + ".000 50.0 # " + std::string(40, 'x') + "\n";
  const std::string path = folder / "progs/big.frq";
  putFile(path, bytes);
  open(path);
  EXPECT_EQ(frame->programFile().path(), path);
  EXPECT_EQ(frame->editor()->GetLastPosition(), static_cast<long>(bytes.size()));
  putFile(path, "overwritten");
  prompter.answerMessage(prompts::Answer::Ok);
  sendCommand(frame, ID_SAVE);
  EXPECT_TRUE(fileBytes(path) == bytes);

  // Where line 65535 starts: every line before it ends in one "\n".
  long start65535 = 0;
  for (int line = 1; line < 65535; ++line)
    start65535 = static_cast<long>(bytes.find('\n', static_cast<std::size_t>(start65535))) + 1;
  prompter.asked.clear();
  prompter.answerText("65535");
  sendCommand(frame, ID_GOTO_LINE);
  EXPECT_EQ(frame->editor()->GetInsertionPoint(), start65535);
  for (const char* past : {"65536", "150000", "9999999"}) {
    SCOPED_TRACE(past);
    frame->editor()->SetInsertionPoint(2);
    prompter.asked.clear();
    prompter.answerText(past);
    sendCommand(frame, ID_GOTO_LINE);
    ASSERT_EQ(prompter.asked.size(), 2u);
    expectMessage(prompter.asked[1], "Goto Line reaches lines 1 to 65535 only.   ", "Goto Line",
                  prompts::Icon::Information);
    EXPECT_EQ(frame->editor()->GetInsertionPoint(), 2);
  }
  // Exactly 65535 lines: a line past the end goes to the last one, silently.
  frame->editor()->SetValue(wxString('\n', 65534) + "last");
  prompter.asked.clear();
  prompter.answerText("70000");
  sendCommand(frame, ID_GOTO_LINE);
  EXPECT_EQ(prompter.asked.size(), 1u);
  EXPECT_EQ(frame->editor()->GetInsertionPoint(), 65534);
  frame->editor()->SetValue("");  // spares the toolkit laying the big text out
}

TEST_F(FileCommandsTest, GotoLine) {
  struct Case {
    const char* text;
    const char* entry;
    long position;  // -1: the caret must not move
    bool invalid;
    const char* status = "";  // what the status bar then tells
  } cases[] = {
      {"abcd\nefghij\nxy", "3", 12, false},
      {"abcd\r\nefghij\r\nxy", "3", 14, false},
      // The editor counts bytes of UTF-8: "é" and "µ" take two each.
      {"\xc3\xa9\n\xc2\xb5"
       "b\ncd",
       "3", 7, false},
      {"abcd\nefghij\nxy", "1", 0, false},
      {"abcd\nefghij\nxy", "2", 5, false},
      // Past the end: the last line, and the status bar says where the caret went.
      {"abcd\nefghij\nxy", "40", 12, false,
       "Line 40 is past the end: the caret is on line 3, the last."},
      {"abcd\nefghij\nxy", "0", -1, false},
      {"abcd\nefghij\nxy", "-2", -1, false},
      {"abcd\nefghij\nxy", "12a", -1, true},
      {"abcd\nefghij\nxy", "", -1, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " / " + c.entry);
    frame->editor()->SetValue(wxString::FromUTF8(c.text));
    frame->editor()->SetInsertionPoint(2);
    frame->SetStatusText("", 0);
    prompter.asked.clear();
    prompter.answerText(c.entry);
    sendCommand(frame, ID_GOTO_LINE);
    ASSERT_GE(prompter.asked.size(), 1u);
    EXPECT_EQ(prompter.asked[0].kind, Question::Text);
    EXPECT_EQ(prompter.asked[0].text, "Enter line number");
    EXPECT_EQ(prompter.asked[0].title, "Please enter program line number");
    EXPECT_EQ(prompter.asked[0].initial, "");
    EXPECT_EQ(frame->editor()->GetInsertionPoint(), c.position < 0 ? 2 : c.position);
    EXPECT_EQ(frame->GetStatusBar()->GetStatusText(0), c.status);
    if (c.invalid) {
      ASSERT_EQ(prompter.asked.size(), 2u);
      expectMessage(prompter.asked[1], "Invalid line number.   ", " Error ", prompts::Icon::Error);
    } else {
      EXPECT_EQ(prompter.asked.size(), 1u);
    }
  }
  // Cancel moves nothing.
  prompter.asked.clear();
  prompter.answerText("3", false);
  sendCommand(frame, ID_GOTO_LINE);
  EXPECT_EQ(frame->editor()->GetInsertionPoint(), 2);
}

// Save As under the "Program Files" filter gives a name without an extension
// the program extension, so that Open's first filter shows the file; another
// filter, or a name with an extension, is taken as given.
TEST_F(FileCommandsTest, SaveAsAddsTheProgramExtension) {
  const struct {
    const char* given;
    int filter;
    const char* saved;
  } cases[] = {
      {"p1", 0, "p1.frq"},     {"p2", 1, "p2"},         {"p3", 2, "p3"},
      {"p4.txt", 0, "p4.txt"}, {"p5.frq", 0, "p5.frq"}, {"v1.2/p6", 0, "v1.2/p6.frq"},
  };
  std::filesystem::create_directories(folder / "progs/v1.2");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.given);
    frame->editor()->SetValue("f 10\n");
    prompter.answerFiles({folder / ("progs/" + std::string(c.given))}, c.filter);
    sendCommand(frame, ID_SAVE_AS);
    const std::string saved = folder / ("progs/" + std::string(c.saved));
    EXPECT_EQ(fileBytes(saved), "f 10\n");
    EXPECT_EQ(frame->programFile().path(), saved);
    EXPECT_EQ(frame->GetTitle(), saved + " - Vorn");
    if (std::string(c.given) != c.saved) {
      EXPECT_FALSE(std::filesystem::exists(folder / ("progs/" + std::string(c.given))));
    }
  }
}

// The title marks a text with unsaved changes with "*": typed, undone back to
// the saved text, replaced by New, saved.
TEST_F(FileCommandsTest, TitleMarksUnsavedChanges) {
  EXPECT_EQ(frame->GetTitle(), "Vorn");
  wxUIActionSimulator keys;
  // Without a window manager the keyboard goes to the window under the pointer.
  frame->Raise();
  keys.MouseMove(frame->editor()->GetScreenRect().GetPosition() + wxPoint(40, 20));
  frame->editor()->SetFocus();
  ASSERT_TRUE(WaitFor([&] { return frame->editor()->HasFocus(); }));
  keys.Text("f1");
  ASSERT_TRUE(WaitFor([&] { return frame->editor()->GetValue() == "f1"; }));
  EXPECT_EQ(frame->GetTitle(), "*Vorn");
  frame->editor()->Undo();
  frame->editor()->Undo();
  EXPECT_EQ(frame->editor()->GetValue(), "");
  EXPECT_EQ(frame->GetTitle(), "Vorn");
  keys.Text("g");
  ASSERT_TRUE(WaitFor([&] { return frame->editor()->GetValue() == "g"; }));
  EXPECT_EQ(frame->GetTitle(), "*Vorn");

  const std::string path = folder / "progs/t.frq";
  prompter.answerFiles({path});
  sendCommand(frame, ID_SAVE);
  EXPECT_EQ(frame->GetTitle(), path + " - Vorn");
  keys.Text("h");
  ASSERT_TRUE(WaitFor([&] { return frame->editor()->GetValue() == "gh"; }));
  EXPECT_EQ(frame->GetTitle(), "*" + path + " - Vorn");
  sendCommand(frame, ID_SAVE);
  EXPECT_EQ(fileBytes(path), "gh");
  EXPECT_EQ(frame->GetTitle(), path + " - Vorn");
  frame->editor()->MarkDirty();  // as GRS Hits does
  EXPECT_EQ(frame->GetTitle(), "*" + path + " - Vorn");
  prompter.answerMessage(prompts::Answer::Discard);
  sendCommand(frame, ID_NEW);
  EXPECT_EQ(frame->GetTitle(), "Vorn");
}

// A name the user chooses that a file holds already: the question comes
// before anything is written, No (its default) leaves the file byte for byte
// and brings the file dialog back at that name; Yes replaces it. The name
// that the program extension completes counts too.
TEST_F(FileCommandsTest, SaveAsToAnExistingFileAsksBeforeReplacingIt) {
  const std::string kept = folder / "progs/kept.frq";
  const std::string bytes = "dwell 4\r\n\xE9 old\n";
  putFile(kept, bytes);
  frame->editor()->SetValue("freq 1000\n");
  frame->editor()->MarkDirty();
  const auto expectReplaceQuestion = [&](const Question& q) {
    EXPECT_EQ(q.kind, Question::Message);
    EXPECT_EQ(q.text, "Replace the file " + kept +
                          "?\nA file of this name is there already: replacing it overwrites "
                          "what it holds.");
    EXPECT_EQ(q.title, "Save File");
    EXPECT_EQ(q.icon, prompts::Icon::Warning);
    EXPECT_EQ(q.buttons, prompts::Buttons::YesNo);
  };
  for (const std::string& given : {kept, folder / "progs/kept"}) {
    SCOPED_TRACE(given);
    prompter.asked.clear();
    prompter.answerFiles({given});
    prompter.answerMessage(prompts::Answer::Cancel);  // No
    prompter.cancelFiles();
    sendCommand(frame, ID_SAVE_AS);
    ASSERT_EQ(prompter.asked.size(), 3u);
    expectReplaceQuestion(prompter.asked[1]);
    EXPECT_EQ(prompter.asked[2].kind, Question::Files);
    EXPECT_EQ(prompter.asked[2].files.folder, folder / "progs");
    EXPECT_EQ(prompter.asked[2].files.defaultName, "kept.frq");
    EXPECT_EQ(fileBytes(kept), bytes);
    EXPECT_EQ(frame->programFile().path(), "");
    EXPECT_EQ(frame->GetTitle(), "*Vorn");
  }
  // Save of a text without a file asks the same; No, then another name.
  prompter.asked.clear();
  prompter.answerFiles({kept});
  prompter.answerMessage(prompts::Answer::Cancel);
  prompter.answerFiles({folder / "progs/other.frq"});
  sendCommand(frame, ID_SAVE);
  EXPECT_EQ(fileBytes(kept), bytes);
  EXPECT_EQ(fileBytes(folder / "progs/other.frq"), "freq 1000\n");
  EXPECT_EQ(frame->programFile().path(), folder / "progs/other.frq");
  // Yes replaces it.
  prompter.asked.clear();
  prompter.answerFiles({kept});
  prompter.answerMessage(prompts::Answer::Ok);
  sendCommand(frame, ID_SAVE_AS);
  ASSERT_EQ(prompter.asked.size(), 2u);
  expectReplaceQuestion(prompter.asked[1]);
  EXPECT_EQ(fileBytes(kept), "freq 1000\n");
  EXPECT_EQ(frame->programFile().path(), kept);
}

}  // namespace
