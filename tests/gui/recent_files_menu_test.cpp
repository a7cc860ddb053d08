// File > Recent Files: the program files opened or saved lately, newest
// first, kept in the settings file across starts; a file that is gone is
// taken off the list when chosen, with a message.
#include <gtest/gtest.h>
#include <wx/menu.h>

#include <filesystem>

#include "app/command_ids.h"
#include "app/program_editor.h"
#include "gui_test.h"
#include "scripted_prompter.h"

namespace {

struct RecentFilesTest : MainWindowTest {
  void SetUp() override {
    MainWindowTest::SetUp();
    std::filesystem::create_directories(folder / "progs");
  }
  std::string program(const std::string& name, const std::string& text) {
    const std::string path = folder / ("progs/" + name);
    putFile(path, text);
    return path;
  }
  void open(const std::string& path) {
    prompter.answerFiles({path});
    sendCommand(frame, ID_OPEN);
  }
  wxMenuItem* recentItem() const { return frame->GetMenuBar()->FindItem(ID_RECENT_FILES_MENU); }
  // The submenu's labels, as the File menu shows them when it opens.
  std::vector<wxString> labels() const {
    frame->UpdateWindowUI();
    std::vector<wxString> shown;
    for (const wxMenuItem* item : recentItem()->GetSubMenu()->GetMenuItems())
      shown.push_back(item->GetItemLabel());
    return shown;
  }
  void restart() {
    closeFrame(frame);
    frame = makeFrame(folder);
    waitForStartupStop(frame);
  }
};

TEST_F(RecentFilesTest, KeptAcrossStartsNewestFirst) {
  // Nothing yet: the item is there, greyed out.
  ASSERT_NE(recentItem(), nullptr);
  EXPECT_TRUE(labels().empty());
  EXPECT_FALSE(recentItem()->IsEnabled());
  const std::string a = program("a.frq", "a\n"), b = program("b & c.frq", "b\n");
  open(a);
  open(b);
  frame->editor()->SetValue("new\n");
  const std::string saved = folder / "progs/n.frq";
  prompter.answerFiles({saved});
  sendCommand(frame, ID_SAVE_AS);
  EXPECT_TRUE(recentItem()->IsEnabled());
  EXPECT_EQ(labels(), (std::vector<wxString>{
                          "&1 " + saved, "&2 " + folder.path() + "/progs/b && c.frq", "&3 " + a}));

  restart();
  EXPECT_TRUE(recentItem()->IsEnabled());
  ASSERT_EQ(labels().size(), 3u);
  // The second of the list, chosen: it opens as Open opens it, and moves up.
  sendCommand(frame, wxID_FILE2);
  EXPECT_EQ(frame->editor()->GetValue(), "b\n");
  EXPECT_EQ(frame->programFile().path(), b);
  EXPECT_EQ(frame->GetTitle(), b + " - Vorn");
  EXPECT_EQ(labels()[0], "&1 " + folder.path() + "/progs/b && c.frq");
  EXPECT_EQ(fileBytes(settingsPath(folder)),
            "filename=b & c.frq\ndir=" + (folder / "progs") + "\npath=" + b + "\nrecentfile1=" + b +
                "\nrecentfile2=" + saved + "\nrecentfile3=" + a + "\n");
  // Unsaved edits are asked about first, as for Open.
  frame->editor()->SetValue("edited\n");
  frame->editor()->MarkDirty();
  prompter.asked.clear();
  prompter.answerMessage(prompts::Answer::Cancel);
  sendCommand(frame, wxID_FILE3);
  ASSERT_EQ(prompter.asked.size(), 1u);
  expectSaveQuestion(prompter.asked[0], "Save the changes to b & c.frq?", "Open File");
  EXPECT_EQ(frame->editor()->GetValue(), "edited\n");
  frame->editor()->DiscardEdits();
}

TEST_F(RecentFilesTest, AGoneFileIsTakenOffWithAMessage) {
  const std::string a = program("a.frq", "a\n"), b = program("b.frq", "b\n"),
                    c = program("c.frq", "c\n");
  open(a);
  open(b);
  open(c);
  frame->editor()->SetValue("kept\n");
  std::filesystem::remove(b);
  restart();
  frame->editor()->SetValue("kept\n");
  prompter.asked.clear();
  sendCommand(frame, wxID_FILE2);
  ASSERT_EQ(prompter.asked.size(), 1u);
  expectMessage(prompter.asked[0],
                "The file " + b + " is no longer there. It is taken off the list of recent files.",
                "Open File", prompts::Icon::Warning);
  EXPECT_EQ(frame->editor()->GetValue(), "kept\n");
  EXPECT_EQ(labels(), (std::vector<wxString>{"&1 " + c, "&2 " + a}));
  // The key that held the third is written empty; the file's other keys stay.
  EXPECT_EQ(fileBytes(settingsPath(folder)), "filename=c.frq\ndir=" + (folder / "progs") +
                                                 "\npath=" + c + "\nrecentfile1=" + c +
                                                 "\nrecentfile2=" + a + "\nrecentfile3=\n");
  restart();
  EXPECT_EQ(labels(), (std::vector<wxString>{"&1 " + c, "&2 " + a}));
}

TEST_F(RecentFilesTest, AtMostEight) {
  for (int i = 1; i <= 10; ++i) open(program(std::to_string(i) + ".frq", "x\n"));
  const std::vector<wxString> shown = labels();
  ASSERT_EQ(shown.size(), 8u);
  EXPECT_EQ(shown.front(), "&1 " + (folder / "progs/10.frq"));
  EXPECT_EQ(shown.back(), "&8 " + (folder / "progs/3.frq"));
  // An item beyond the list does nothing.
  prompter.asked.clear();
  sendCommand(frame, wxID_FILE9);
  EXPECT_TRUE(prompter.asked.empty());
}

}  // namespace
