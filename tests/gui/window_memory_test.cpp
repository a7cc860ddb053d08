// The window remembers its place, size, divider and page in front across
// starts; a first start keeps 640 x 600 at (10, 30) with equal halves and
// writes nothing; a place off every screen is not used.
#include "app/window_memory.h"

#include <gtest/gtest.h>
#include <wx/notebook.h>
#include <wx/splitter.h>
#include <wx/uiaction.h>

#include <filesystem>

#include "app/command_ids.h"
#include "gui_test.h"
#include "scripted_prompter.h"

namespace {

struct WindowMemoryTest : MainWindowTest {
  void SetUp() override { std::filesystem::create_directories(folder / "bin"); }
  void start() {
    frame = makeFrame(folder);
    waitForStartupStop(frame);
    // Laid out at its size before anything is measured.
    WaitFor([this] { return frame->divider()->GetSize().y > 300; });
    WaitFor([] { return false; }, std::chrono::milliseconds(200));
  }
  void stop() {
    closeFrame(frame);
    frame = nullptr;
  }
  int editorHeight() const { return frame->divider()->GetWindow1()->GetSize().y; }
  int pagesHeight() const { return frame->divider()->GetWindow2()->GetSize().y; }
  // The editor and the pages share the height equally, unless the pages need
  // more to show every row of "Generator output" (a tall fixed font): then
  // they have just that.
  void expectEqualHalves() const {
    const int need = frame->pages().notebook->GetMinSize().y;
    if (need <= (editorHeight() + pagesHeight()) / 2) {
      EXPECT_NEAR(editorHeight(), pagesHeight(), 1);
    } else {
      EXPECT_EQ(pagesHeight(), need);
    }
  }
};

TEST_F(WindowMemoryTest, FirstStartKeepsItsPlaceAndEqualHalves) {
  start();
  EXPECT_EQ(frame->GetRect(), wxRect(10, 30, 640, 600));
  expectEqualHalves();
  EXPECT_EQ(frame->pages().notebook->GetSelection(), 2);
  // Grown, the two keep sharing the height equally.
  frame->SetSize(640, 900);
  EXPECT_TRUE(WaitFor([&] { return editorHeight() > 300; }));
  expectEqualHalves();
  frame->SetSize(640, 600);
  WaitFor([&] { return editorHeight() < 300; });
  stop();
  EXPECT_FALSE(std::filesystem::exists(settingsPath(folder))) << "an untouched window wrote";
}

TEST_F(WindowMemoryTest, PlaceSizeDividerAndPageAcrossStarts) {
  start();
  frame->SetSize(120, 90, 820, 640);
  ASSERT_TRUE(WaitFor([&] { return frame->GetRect() == wxRect(120, 90, 820, 640); }));
  frame->pages().notebook->SetSelection(0);
  // The divider dragged up with the mouse, as a user drags it.
  wxUIActionSimulator mouse;
  frame->Raise();
  const int before = frame->divider()->GetSashPosition();
  const wxPoint sash = frame->divider()->GetScreenPosition() +
                       wxPoint(200, before + frame->divider()->GetSashSize() / 2);
  mouse.MouseMove(sash);
  WaitFor([] { return false; }, std::chrono::milliseconds(100));
  mouse.MouseDown();
  for (int dy = 10; dy <= 100; dy += 10) {
    mouse.MouseMove(sash - wxPoint(0, dy));
    WaitFor([] { return false; }, std::chrono::milliseconds(20));
  }
  mouse.MouseUp();
  ASSERT_TRUE(WaitFor([&] {
    return frame->divider()->GetSashPosition() < before - 80 && !wxWindow::GetCapture();
  })) << frame->divider()->GetSashPosition();
  const int share = frame->memory().dividerShare();
  EXPECT_LT(share, 400);
  const int editor = editorHeight();
  stop();
  const std::string settings = fileBytes(settingsPath(folder));
  EXPECT_NE(settings.find("windowx=120\nwindowy=90\nwindowwidth=820\nwindowheight=640\n"),
            std::string::npos)
      << settings;
  EXPECT_NE(settings.find("windowpage=0\n"), std::string::npos) << settings;

  start();
  EXPECT_EQ(frame->GetRect(), wxRect(120, 90, 820, 640));
  EXPECT_EQ(frame->pages().notebook->GetSelection(), 0);
  EXPECT_EQ(frame->memory().dividerShare(), share);
  EXPECT_NEAR(editorHeight(), editor, 2);
  // Grown, the editor keeps its share of the height.
  frame->SetSize(820, 1000);
  EXPECT_TRUE(WaitFor([&] { return editorHeight() > editor + 50; }));
  const double shown = static_cast<double>(editorHeight()) / (editorHeight() + pagesHeight());
  EXPECT_NEAR(shown * 1000, share, 5);
  // Unchanged since the last start but for the size: only that is written.
  frame->SetSize(820, 640);
  WaitFor([&] { return frame->GetSize().y == 640; });
  const std::string kept = fileBytes(settingsPath(folder));
  stop();
  EXPECT_EQ(fileBytes(settingsPath(folder)), kept);
}

// A place on a screen that is gone (or a hand-edited one) is not used: the
// window comes up at the first start's place with the saved size, and the
// next close writes the place it really had.
TEST_F(WindowMemoryTest, PlaceOffEveryScreenIsNotUsed) {
  putFile(settingsPath(folder),
          "windowx=5000\nwindowy=4000\nwindowwidth=700\nwindowheight=500\nwindowpage=1\n");
  start();
  EXPECT_EQ(frame->GetRect(), wxRect(10, 30, 700, 500));
  EXPECT_EQ(frame->pages().notebook->GetSelection(), 1);
  stop();
  EXPECT_EQ(fileBytes(settingsPath(folder)),
            "windowx=10\nwindowy=30\nwindowwidth=700\nwindowheight=500\nwindowpage=1\n");
}

}  // namespace
