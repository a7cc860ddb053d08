// What the window allows around its commands, seen the way the user meets it:
// the menus opened as the toolkit opens them and the tools updated as on idle,
// in each state of the generator; and a real close request (the window
// manager's WM_DELETE_WINDOW) that arrives while a command keeps the window
// painted, which must neither hang the window nor cut the command short.
#include <gtest/gtest.h>
#include <wx/evtloop.h>
#include <wx/menu.h>
#include <wx/notebook.h>
#include <wx/stattext.h>
#include <wx/statusbr.h>
#include <wx/toolbar.h>

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>

#include "app/command_ids.h"
#include "app/menus.h"
#include "app/program_editor.h"
#include "run/ser_poller.h"
#include "sim/wire_records.h"
#include "sim_window.h"
#include "x_window.h"

namespace {

using Bytes = SimWindowTest::Bytes;

// Ends the test program when what it guards has not finished in time: a
// window that hangs for good would otherwise hang the test run with it.
class Watchdog {
 public:
  Watchdog(std::chrono::seconds limit, std::string what)
      : thread_([this, limit, what] {
          std::unique_lock<std::mutex> lock(mutex_);
          if (!done_cv_.wait_for(lock, limit, [this] { return done_; })) {
            std::fprintf(stderr, "\nHUNG: %s did not end within %lld s\n", what.c_str(),
                         static_cast<long long>(limit.count()));
            std::abort();
          }
        }) {}
  ~Watchdog() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      done_ = true;
    }
    done_cv_.notify_all();
    thread_.join();
  }

 private:
  std::mutex mutex_;
  std::condition_variable done_cv_;
  bool done_ = false;
  std::thread thread_;
};

// Every item's enabled state after the menu was opened as the toolkit opens
// it: the menu-open event, which brings the update of its items.
void collectMenu(MyFrame* frame, wxMenu* menu, std::map<int, bool>& states) {
  wxMenuEvent open(wxEVT_MENU_OPEN, 0, menu);
  open.SetEventObject(menu);
  frame->HandleWindowEvent(open);
  for (wxMenuItem* item : menu->GetMenuItems()) {
    if (item->IsSeparator()) continue;
    states[item->GetId()] = item->IsEnabled();
    if (item->IsSubMenu()) collectMenu(frame, item->GetSubMenu(), states);
  }
}

// Sends the command from inside a running event loop, as the application's
// own loop does (only then can a command's wait keep the window painted),
// right after the window manager's close request for the window: the
// request waits in the window's connection until the command's first wait
// lets the toolkit read it.
// Returns the status bar's first field right after the command.
std::string sendCommandAfterCloseRequest(MyFrame* frame, int id, unsigned long window,
                                         const std::function<void()>& check) {
  wxGUIEventLoop loop;
  std::string status;
  wxTheApp->CallAfter([&] {
    EXPECT_TRUE(xwindow::requestClose(window));
    sendCommand(frame, id);
    // Held back: the window is still there, and says why.
    EXPECT_TRUE(isTopLevel(frame));
    status = frame->GetStatusBar()->GetStatusText(0).utf8_string();
    check();
    loop.Exit();
  });
  loop.Run();
  return status;
}

struct Seen {
  std::map<int, bool> menus, tools;
};

Seen whatTheUserMeets(MyFrame* frame) {
  Seen seen;
  wxMenuBar* bar = frame->GetMenuBar();
  for (std::size_t i = 0; i < bar->GetMenuCount(); ++i)
    collectMenu(frame, bar->GetMenu(i), seen.menus);
  // The tool bar is updated as on idle.
  frame->UpdateWindowUI(wxUPDATE_UI_RECURSE);
  for (const ToolRow& row : toolTable())
    seen.tools[row.id] = frame->GetToolBar()->GetToolEnabled(row.id);
  return seen;
}

void expectEnabled(const Seen& seen, std::set<int> greyed) {
  // No file has been opened with these settings: no recent files to offer.
  greyed.insert(ID_RECENT_FILES_MENU);
  for (const auto& [id, enabled] : seen.menus)
    EXPECT_EQ(enabled, greyed.count(id) == 0) << "menu item " << id;
  for (const auto& [id, enabled] : seen.tools)
    EXPECT_EQ(enabled, greyed.count(id) == 0) << "tool " << id;
}

// Calls back on the first question with the given title, then answers as scripted.
class HookedPrompter : public ScriptedPrompter {
 public:
  prompts::Answer message(const std::string& text, const std::string& title, prompts::Icon icon,
                          prompts::Buttons buttons) override {
    if (hook && title == hookTitle) {
      auto call = std::move(hook);
      hook = nullptr;
      call();
    }
    return ScriptedPrompter::message(text, title, icon, buttons);
  }
  std::string hookTitle;
  std::function<void()> hook;
};

struct CommandGuardTest : SimWindowTest {
  void SetUp() override {
    SimWindowTest::SetUp();
    std::filesystem::create_directories(folder / "bin/firmware");
    Bytes body(4000);
    for (std::size_t i = 0; i < body.size(); ++i) body[i] = static_cast<unsigned char>(i % 253);
    const std::uint16_t crc = vornsim::crc16Xmodem(body);
    putFile(folder / "bin/firmware/vorn.bin",
            std::string{static_cast<char>(crc & 0xFF), static_cast<char>(crc >> 8)} +
                std::string(body.begin(), body.end()));
    frameBytes = 9 + body.size();
  }
  std::size_t frameBytes = 0;
  HookedPrompter hooked;
};

const char* const RUNNING_PROGRAM = "dwell 60\n1000\n2000\n";
const std::set<int> RUN_CONTROLS{ID_RUN_CONTROL4, ID_RUN_CONTROL6, ID_RUN_CONTROL7};

TEST_F(CommandGuardTest, MenusAndToolsInEachState) {
  {
    SCOPED_TRACE("idle");
    // Upgrade Firmware, Device Info and the rest can be chosen; only the run
    // controls wait for a monitored run.
    expectEnabled(whatTheUserMeets(frame), RUN_CONTROLS);
    const Seen seen = whatTheUserMeets(frame);
    // The items of the Edit and Run menus and those after the first ones of
    // Tools and Help are judged in each state as well.
    for (const int id : {ID_UPGRADE_FIRMWARE,
                         ID_RUN,
                         ID_RUN_STAND_ALONE,
                         ID_STOP,
                         ID_RUN_CONTROL4,
                         ID_RUN_CONTROL6,
                         ID_RUN_CONTROL7,
                         ID_GRS_HITS,
                         ID_PREPARE_FIRMWARE,
                         ID_PROPERTIES,
                         ID_UNDO,
                         ID_REDO,
                         ID_CUT,
                         ID_COPY,
                         ID_PASTE,
                         ID_SELECT_ALL,
                         ID_FIND,
                         ID_FIND_NEXT,
                         ID_FIND_PREVIOUS,
                         ID_REPLACE,
                         ID_GOTO_LINE,
                         ID_KEYBOARD_SHORTCUTS})
      EXPECT_EQ(seen.menus.count(id), 1u) << "no menu item for " << id;
  }
  {
    SCOPED_TRACE("monitored run polled");
    frame->editor()->SetValue(RUNNING_PROGRAM);
    sendCommand(frame, ID_RUN);
    ASSERT_TRUE(WaitFor([&] { return frame->generator().runGoing(); }));
    // The commands stay enabled and refuse with their message.
    expectEnabled(whatTheUserMeets(frame), {});
    sendCommand(frame, ID_STOP);
    ASSERT_TRUE(WaitFor([&] { return !frame->generator().runGoing(); }));
  }
  {
    SCOPED_TRACE("stand-alone run");
    frame->editor()->SetValue(RUNNING_PROGRAM);
    sendCommand(frame, ID_RUN_STAND_ALONE);
    ASSERT_TRUE(sim.programRunning());
    expectEnabled(whatTheUserMeets(frame), RUN_CONTROLS);
    sendCommand(frame, ID_STOP);
    ASSERT_TRUE(WaitFor([&] { return !sim.programRunning(); }));
  }
  {
    SCOPED_TRACE("while a command holds the generator");
    Seen seen;
    bool looked = false;
    hooked.hookTitle = "Caution";
    hooked.hook = [&] {
      seen = whatTheUserMeets(frame);
      looked = true;
    };
    hooked.answerMessage(prompts::Answer::Cancel);
    sendCommand(frame, ID_UPGRADE_FIRMWARE);
    ASSERT_TRUE(looked);
    std::set<int> greyed = RUN_CONTROLS;
    for (const int id :
         {ID_RUN, ID_RUN_STAND_ALONE, ID_NEW, ID_OPEN, ID_COPY_TO_RIRE, ID_DELETE_AUTORUN,
          ID_UPGRADE_FIRMWARE, ID_DEVICE_INFO, ID_KEYPAD_STATUS, ID_PROPERTIES, ID_GRS_HITS})
      greyed.insert(id);
    expectEnabled(seen, greyed);
    // A command reached anyway (a key, a test) does not take the generator
    // from under the one that holds it.
    EXPECT_EQ(seen.menus.at(ID_STOP), true);
    // Afterwards everything is back.
    expectEnabled(whatTheUserMeets(frame), RUN_CONTROLS);
  }
}

struct YieldingCommand {
  const char* name;
  int id;
  std::function<void(CommandGuardTest&)> answer;  // queues the command's answers
  std::function<void(CommandGuardTest&)> check;   // what the command must have finished
};

TEST_F(CommandGuardTest, CloseRequestDuringACommandWaitsForIt) {
  const std::string program = folder / "p.frq";
  putFile(program, "dwell 5\n1000\n");
  const YieldingCommand commands[] = {
      {"Upgrade Firmware", ID_UPGRADE_FIRMWARE,
       [](CommandGuardTest& t) {
         t.hooked.answerMessage(prompts::Answer::Ok);
         t.hooked.answerMessage(prompts::Answer::Ok);
       },
       [](CommandGuardTest& t) {
         // The whole frame went out and was answered.
         ASSERT_FALSE(t.hooked.asked.empty());
         EXPECT_EQ(t.hooked.asked.back().title, "First Part Done");
       }},
      {"Copy To RIre", ID_COPY_TO_RIRE,
       [&](CommandGuardTest& t) {
         t.hooked.answerMessage(prompts::Answer::Ok);
         t.hooked.answerFiles({program});
       },
       [](CommandGuardTest& t) {
         ASSERT_EQ(t.sim.flashFiles().size(), 1u);
         EXPECT_EQ(t.sim.flashFiles()[0].name, "p");
       }},
      // A first query that goes unanswered: the window is kept painted
      // before the second try.
      {"Device Info", ID_DEVICE_INFO,
       [](CommandGuardTest& t) {
         t.sim.addFault({vornsim::FaultKind::Silence, 0x08, 1});
       },
       [](CommandGuardTest& t) {
         EXPECT_TRUE(t.frame->pages().messageLabel->GetLabel().StartsWith("Model:"));
       }},
      {"Key pad status", ID_KEYPAD_STATUS, [](CommandGuardTest&) {},
       [](CommandGuardTest& t) {
         EXPECT_TRUE(t.frame->pages().messageLabel->GetLabel().StartsWith("Key\t"));
       }},
  };
  int round = 0;
  for (const YieldingCommand& command : commands) {
    SCOPED_TRACE(command.name);
    if (!frame) {
      frame = makeFrame(folder);
      waitForStartupStop(frame);
    }
    const std::string title = "close-during-command-" + std::to_string(++round);
    frame->SetTitle(title);
    unsigned long window = 0;
    ASSERT_TRUE(WaitFor([&] { return (window = xwindow::byTitle(title)) != 0; }));
    sim.clearReceived();
    hooked.asked.clear();
    command.answer(*this);
    MyFrame* closing = frame;
    frame = nullptr;
    std::size_t afterCommand = 0;
    {
      const Watchdog watchdog(std::chrono::seconds(60), command.name);
      const std::string status = sendCommandAfterCloseRequest(closing, command.id, window, [&] {
        frame = closing;
        command.check(*this);
        frame = nullptr;
        afterCommand = sim.received().size();
      });
      EXPECT_EQ(status, "Vorn closes when the current command ends");
      // Then the held close is carried out, as Exit.
      EXPECT_TRUE(WaitFor([closing] { return !isTopLevel(closing); }, std::chrono::seconds(10)));
    }
    // Then Exit's stop went out.
    const Bytes after = wire(afterCommand + 10);
    ASSERT_GE(after.size(), afterCommand + 10);
    EXPECT_EQ(Bytes(after.end() - 10, after.end()), Bytes(10, 0x02));
  }
}

}  // namespace
