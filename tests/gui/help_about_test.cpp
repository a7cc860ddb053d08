// Help shows the help book in one help window of the main window; About
// shows the program's name.
#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/uiaction.h>

#include <filesystem>

#include "app/command_ids.h"
#include "app/program_editor.h"
#include "common/help_book.h"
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

// Installed, the book lies in share/vorn/help beside the program's bin
// folder (a temporary prefix here); started from another folder, the window
// finds it there, before a book beside the program.
TEST_F(HelpAboutTest, HelpFindsTheInstalledBookFirst) {
  putBook();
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

// The places in their order: installed, beside the program, the source tree,
// the current folder.
TEST_F(HelpAboutTest, PlacesOfTheBookInOrder) {
  const std::vector<std::string> places = helpBookPlaces(folder / "bin");
  ASSERT_EQ(places.size(), 4u);
  EXPECT_EQ(places[0], folder / "share/vorn/help/vorn.hhp");
  EXPECT_EQ(places[1], folder / "bin/help/vorn.hhp");
  EXPECT_EQ(places[2], std::filesystem::path(VORN_SOURCE_DIR "/help/vorn.hhp").lexically_normal());
  EXPECT_EQ(places[3], std::filesystem::current_path() / "help/vorn.hhp");
  EXPECT_EQ(frame->helpBookPlaces(), places);
  EXPECT_EQ(findHelpBook(places), places[2]);
}

// A program built and started outside its source folder, with no book
// installed or beside it: Help shows the source tree's book (it used to
// show an empty help window).
TEST_F(HelpAboutTest, HelpFindsTheBookOfTheSourceTree) {
  sendCommand(frame, ID_HELP);
  EXPECT_TRUE(WaitFor([&] {
    const auto shown = otherWindows(frame);
    return shown.size() == 1 && shown[0]->GetLabel() == "Help: Vorn Help";
  })) << (otherWindows(frame).empty() ? wxString("no help window")
                                      : otherWindows(frame)[0]->GetLabel());
  EXPECT_TRUE(prompter.asked.empty());
}

// No book in any place: the user is told where it was looked for, and no
// empty help window opens.
TEST_F(HelpAboutTest, HelpWithoutABookSaysWhereItLooked) {
  frame->lookForHelpBookIn({folder / "share/vorn/help/vorn.hhp", folder / "bin/help/vorn.hhp"});
  for (const int id : {ID_HELP, ID_KEYBOARD_SHORTCUTS}) {
    prompter.asked.clear();
    sendCommand(frame, id);
    WaitFor([] { return false; }, std::chrono::milliseconds(200));
    ASSERT_EQ(prompter.asked.size(), 1u);
    expectMessage(prompter.asked[0],
                  "The help book was not found. Vorn looked for it in:\n" +
                      (folder / "share/vorn/help/vorn.hhp") + "\n" + (folder / "bin/help/vorn.hhp"),
                  "Help", prompts::Icon::Error);
    EXPECT_TRUE(otherWindows(frame).empty());
  }
}

// Help > Keyboard shortcuts opens the book at its page of keys.
TEST_F(HelpAboutTest, KeyboardShortcutsOpensTheirPage) {
  sendCommand(frame, ID_KEYBOARD_SHORTCUTS);
  EXPECT_TRUE(WaitFor([&] {
    const auto shown = otherWindows(frame);
    return shown.size() == 1 && shown[0]->GetLabel() == "Help: Keyboard shortcuts";
  }));
  EXPECT_TRUE(prompter.asked.empty());
}

// F1 opens the help book, also from the editor, which keeps the key.
TEST_F(HelpAboutTest, F1OpensTheHelpBook) {
  putBook();
  wxUIActionSimulator keys;
  // Without a window manager the keyboard goes to the window under the pointer.
  frame->Raise();
  keys.MouseMove(frame->editor()->GetScreenRect().GetPosition() + wxPoint(20, 20));
  frame->editor()->SetFocus();
  ASSERT_TRUE(WaitFor([&] { return frame->editor()->HasFocus(); }));
  keys.Char(WXK_F1);
  ASSERT_TRUE(WaitFor([&] { return otherWindows(frame).size() == 1; }));
  EXPECT_EQ(otherWindows(frame)[0]->GetLabel(), "Help: Start");
  EXPECT_EQ(frame->editor()->GetValue(), "");
}

}  // namespace
