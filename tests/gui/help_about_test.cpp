// Help shows the help book in one help window of the main window; About
// shows the program's name.
#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/uiaction.h>

#include <filesystem>

#include "app/command_ids.h"
#include "app/program_editor.h"
#include "gui_test.h"
#include "scripted_prompter.h"

namespace {

struct HelpAboutTest : MainWindowTest {
  // Shown windows other than the main window (the help windows).
  static std::vector<wxWindow*> otherWindows(const wxWindow* frame) {
    std::vector<wxWindow*> shown;
    for (wxWindow* w : wxTopLevelWindows) {
      if (w != frame && w->IsShown()) shown.push_back(w);
    }
    return shown;
  }
  void putBook() {
    std::filesystem::create_directories(folder / "bin/help");
    putFile(folder / "bin/help/vorn.hhp",
            "[OPTIONS]\nContents file=vorn.hhc\nIndex file=vorn.hhk\nTitle=Vorn help\n"
            "Default topic=index.html\n\n[FILES]\nindex.html\n");
    putFile(
        folder / "bin/help/vorn.hhc",
        "<html><body><ul><li><object type=\"text/sitemap\"><param name=\"Name\" value=\"Start\">"
        "<param name=\"Local\" value=\"index.html\"></object></ul></body></html>");
    putFile(folder / "bin/help/vorn.hhk", "<html><body><ul></ul></body></html>");
    putFile(folder / "bin/help/index.html",
            "<html><head><title>Start</title></head><body>Start</body></html>");
  }
};

TEST_F(HelpAboutTest, About) {
  sendCommand(frame, wxID_ABOUT);
  ASSERT_EQ(prompter.asked.size(), 1u);
  expectMessage(prompter.asked[0],
                "Vorn version 1.0.0\nMade by the Vorn developers\nhttps://vorn.example.org",
                "About Vorn     ", prompts::Icon::Information);
}

// One help viewer per main window: a second Help shows the same help window
// (each Help used to leave a viewer behind that nothing ever freed), a closed
// one comes back, and the help window goes with the main window.
TEST_F(HelpAboutTest, HelpShowsOneHelpWindowFromTheBookBesideTheApplication) {
  putBook();
  sendCommand(frame, ID_HELP);
  ASSERT_TRUE(WaitFor([&] { return otherWindows(frame).size() == 1; }));
  wxWindow* const help = otherWindows(frame)[0];
  EXPECT_EQ(help->GetLabel(), "Help: Start");  // the book's first page
  sendCommand(frame, ID_HELP);
  WaitFor([] { return false; }, std::chrono::milliseconds(200));
  EXPECT_EQ(otherWindows(frame), std::vector<wxWindow*>{help});

  help->Close();
  ASSERT_TRUE(WaitFor([&] { return otherWindows(frame).empty(); }));
  sendCommand(frame, ID_HELP);
  EXPECT_TRUE(WaitFor([&] { return otherWindows(frame).size() == 1; }));
  EXPECT_TRUE(prompter.asked.empty());

  closeFrame(frame);
  frame = nullptr;
  EXPECT_TRUE(WaitFor([] { return wxTopLevelWindows.empty(); }))
      << "a help window outlived the main window";
}

// Installed, the book lies in share/vorn/help beside the program's bin folder;
// started from another folder, the window finds it there.
TEST_F(HelpAboutTest, HelpFindsTheInstalledBook) {
  const std::string book = folder / "share/vorn/help";
  std::filesystem::create_directories(book);
  putFile(book + "/vorn.hhp",
          "[OPTIONS]\nContents file=vorn.hhc\nIndex file=vorn.hhk\nTitle=Vorn help\n"
          "Default topic=index.html\n\n[FILES]\nindex.html\n");
  putFile(book + "/vorn.hhc", "<html><body><ul></ul></body></html>");
  putFile(book + "/vorn.hhk", "<html><body><ul></ul></body></html>");
  // The help window's title names the page it shows.
  putFile(book + "/index.html",
          "<html><head><title>Installed book</title></head><body>Start</body></html>");
  sendCommand(frame, ID_HELP);
  EXPECT_TRUE(WaitFor([&] {
    for (const wxWindow* w : wxTopLevelWindows) {
      const auto* top = dynamic_cast<const wxTopLevelWindow*>(w);
      if (w != frame && top && top->GetTitle().Contains("Installed book")) return true;
    }
    return false;
  }));
  EXPECT_TRUE(prompter.asked.empty());
}

TEST_F(HelpAboutTest, HelpWithoutABookShowsNoMessageOfItsOwn) {
  sendCommand(frame, ID_HELP);
  WaitFor([] { return false; }, std::chrono::milliseconds(200));
  EXPECT_TRUE(prompter.asked.empty());
}

// F1 opens the help book, also from the editor, which keeps the key.
TEST_F(HelpAboutTest, F1OpensTheHelpBook) {
  putBook();
  wxUIActionSimulator keys;
  // Without a window manager the keyboard goes to the window under the pointer.
  frame->Raise();
  keys.MouseMove(programEditor->GetScreenRect().GetPosition() + wxPoint(20, 20));
  programEditor->SetFocus();
  ASSERT_TRUE(WaitFor([] { return programEditor->HasFocus(); }));
  keys.Char(WXK_F1);
  ASSERT_TRUE(WaitFor([&] { return otherWindows(frame).size() == 1; }));
  EXPECT_EQ(otherWindows(frame)[0]->GetLabel(), "Help: Start");
  EXPECT_EQ(programEditor->GetValue(), "");
}

}  // namespace
