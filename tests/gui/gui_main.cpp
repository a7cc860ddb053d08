// The GUI test program: starts the toolkit without its event loop, turns the
// toolkit's assertion failures into test failures, sends its log to standard
// error (no log dialogs under a virtual display), and runs the tests.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/init.h>
#include <wx/log.h>
#include <wx/utils.h>

#include <cstdlib>
#include <thread>

#include "app/command_ids.h"
#include "gui_test.h"
#include "run/ser_poller.h"

namespace {

class TestApp : public wxApp {
 public:
  bool OnInit() override { return true; }
};

void failOnAssert(const wxString& file, int line, const wxString& func, const wxString& cond,
                  const wxString& msg) {
  ADD_FAILURE_AT(file.utf8_str(), line)
      << "toolkit assertion in " << func << ": " << cond << " " << msg;
}

}  // namespace

bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds deadline) {
  const auto end = std::chrono::steady_clock::now() + deadline;
  for (;;) {
    if (condition()) return true;
    if (std::chrono::steady_clock::now() >= end) return condition();
    wxTheApp->ProcessPendingEvents();
    wxTheApp->ProcessIdle();
    wxYield();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

bool isTopLevel(const wxWindow* window) {
  for (const wxWindow* w : wxTopLevelWindows) {
    if (w == window) return true;
  }
  return false;
}

MyFrame* makeFrame(const TempFolder& folder, const std::vector<wxString>& extraArgs) {
  std::vector<wxString> args{wxString::FromUTF8(folder / "bin/vorn")};
  args.insert(args.end(), extraArgs.begin(), extraArgs.end());
  auto* frame = new MyFrame("Vorn", wxPoint(10, 30), wxSize(640, 600), wxDEFAULT_FRAME_STYLE, args);
  frame->Show(true);
  return frame;
}

void closeFrame(MyFrame* frame) {
  sendCommand(frame, ID_EXIT);
  EXPECT_TRUE(WaitFor([frame] { return !isTopLevel(frame); })) << "the window did not go away";
}

void waitForStartupStop(MyFrame* frame) {
  ASSERT_TRUE(WaitFor([frame] { return frame->generator().poller()->stopRequest.load() == 0; }));
  // The device is free once the poller has let it go.
  { const auto claim = frame->generator().poller()->claimDevice(); }
  frame->applyDisplay();
}

void sendCommand(MyFrame* frame, int id) {
  wxCommandEvent event(wxEVT_MENU, id);
  event.SetEventObject(frame);
  frame->ProcessWindowEvent(event);
}

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // Text kept for recovery and notes of saves cut short go to a folder of the
  // program's own: the user's are never offered to a test window, and a
  // test's never reach the user.
  const TempFolder state;
  ::setenv("XDG_STATE_HOME", state.path().c_str(), 1);
  // The same for the per-user settings file, which lives in the home
  // folder: a window the user opened on this machine leaves one there, and
  // a test that expects a first start must not see it.
  const TempFolder home;
  ::setenv("HOME", home.path().c_str(), 1);
  wxApp::SetInstance(new TestApp);
  if (!wxEntryStart(argc, argv) || !wxTheApp->CallOnInit()) return 2;
  wxSetAssertHandler(failOnAssert);
  delete wxLog::SetActiveTarget(new wxLogStderr);
  const int result = RUN_ALL_TESTS();
  wxTheApp->OnExit();
  wxEntryCleanup();
  return result;
}
