// Help opens a help window per choice; About shows the program's name.
#include <gtest/gtest.h>
#include <wx/frame.h>

#include <filesystem>

#include "app/command_ids.h"
#include "gui_test.h"
#include "scripted_prompter.h"

namespace {

struct HelpAboutTest : MainWindowTest {
  void TearDown() override {
    // Help windows outlive the main window; close them first.
    for (wxWindow* w : std::vector<wxWindow*>(wxTopLevelWindows.begin(), wxTopLevelWindows.end())) {
      if (w != frame) w->Destroy();
    }
    closeFrame(frame);
  }
  int otherWindows() const {
    int n = 0;
    for (const wxWindow* w : wxTopLevelWindows) n += (w != frame && w->IsShown());
    return n;
  }
};

TEST_F(HelpAboutTest, About) {
  sendCommand(frame, wxID_ABOUT);
  ASSERT_EQ(prompter.asked.size(), 1u);
  expectMessage(prompter.asked[0],
                "Vorn version 1.0.0\nMade by the Vorn developers\nhttps://vorn.example.org",
                "About Vorn     ", prompts::Icon::Information);
}

TEST_F(HelpAboutTest, EachHelpOpensItsOwnWindowFromTheBookBesideTheApplication) {
  std::filesystem::create_directories(folder / "bin/help");
  putFile(folder / "bin/help/vorn.hhp",
             "[OPTIONS]\nContents file=vorn.hhc\nIndex file=vorn.hhk\nTitle=Vorn help\n"
             "Default topic=index.html\n\n[FILES]\nindex.html\n");
  putFile(
      folder / "bin/help/vorn.hhc",
      "<html><body><ul><li><object type=\"text/sitemap\"><param name=\"Name\" value=\"Start\">"
      "<param name=\"Local\" value=\"index.html\"></object></ul></body></html>");
  putFile(folder / "bin/help/vorn.hhk", "<html><body><ul></ul></body></html>");
  putFile(folder / "bin/help/index.html", "<html><body>Start</body></html>");
  sendCommand(frame, ID_HELP);
  EXPECT_TRUE(WaitFor([&] { return otherWindows() == 1; }));
  sendCommand(frame, ID_HELP);
  EXPECT_TRUE(WaitFor([&] { return otherWindows() == 2; }));
  EXPECT_TRUE(prompter.asked.empty());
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

}  // namespace
