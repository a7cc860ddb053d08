// The window while a long command talks to the generator, seen the way the
// user meets it: a copy at the line's real rate keeps the window painted and
// its progress bar moving, and a close request during it (the close box, as
// the window manager sends it, or Ctrl+Q pressed on the keyboard) is answered
// at once and carried out when the copy ends; Ctrl+Q pressed in a command's
// message box is held the same way; Run against a network peer that never
// answers keeps the window painted and names itself in its message; and a
// file larger than any program is refused before it is read.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <wx/evtloop.h>
#include <wx/gauge.h>
#include <wx/panel.h>
#include <wx/statusbr.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "../time_bounds.h"
#include "app/command_ids.h"
#include "app/program_editor.h"
#include "run/ser_poller.h"
#include "sim_window.h"
#include "x_window.h"

namespace {

using Clock = std::chrono::steady_clock;
using Bytes = SimWindowTest::Bytes;

const char* const HELD = "Vorn closes when the current command ends";

vornsim::Config pacedLine() {
  vornsim::Config config;
  config.pacedLine = true;
  return config;
}

// What the window showed each time it painted its status bar or its
// "Status messages" page (the page under its progress bar) while a command
// ran: what the toolkit paints because the command changed it, or because
// the window was asked to close.
struct PaintWatch {
  struct Seen {
    Clock::time_point at;
    int progress = 0;
    bool progressShown = false;
    std::string status;
  };
  explicit PaintWatch(MyFrame* frame) : frame_(frame) {
    for (wxWindow* window :
         std::vector<wxWindow*>{frame->GetStatusBar(), frame->pages().messagePage})
      window->Bind(wxEVT_PAINT, &PaintWatch::onPaint, this);
  }
  // Before the window can go: a close held back is carried out right after
  // the command.
  void stop() {
    watching = false;
    for (wxWindow* window :
         std::vector<wxWindow*>{frame_->GetStatusBar(), frame_->pages().messagePage})
      window->Unbind(wxEVT_PAINT, &PaintWatch::onPaint, this);
  }
  void onPaint(wxPaintEvent& event) {
    event.Skip();
    if (!watching) return;
    seen.push_back({Clock::now(), frame_->pages().messageProgress->GetValue(),
                    frame_->pages().messageProgress->IsShown(),
                    frame_->GetStatusBar()->GetStatusText(0).utf8_string()});
    if (onSeen) onSeen(seen.back());
  }
  MyFrame* frame_;
  bool watching = false;
  std::vector<Seen> seen;
  std::function<void(const Seen&)> onSeen;
};

// Runs the command from inside a running event loop, as the application's
// own loop does (a command's yields need one); the watch records meanwhile.
void commandInLoop(MyFrame* frame, int id, PaintWatch& watch, Clock::time_point& start,
                   Clock::time_point& end) {
  wxGUIEventLoop loop;
  wxTheApp->CallAfter([&] {
    watch.watching = true;
    start = Clock::now();
    sendCommand(frame, id);
    end = Clock::now();
    watch.stop();
    loop.Exit();
  });
  loop.Run();
}

struct PacedCopyTest : SimWindowTest {
  PacedCopyTest() : SimWindowTest(pacedLine()) {}
};

// Some 2.6 s on the line at 230400 bit/s.
std::string longProgram() {
  std::string text;
  while (text.size() < 60000) text += "1000\n";
  return text;
}

TEST_F(PacedCopyTest, CloseRequestDuringTheTransferIsHeldAndCarriedOut) {
  const std::string program = folder / "long.frq";
  putFile(program, longProgram());
  struct Request {
    const char* name;
    void (*send)(unsigned long window);
  };
  const Request requests[] = {
      {"close box", [](unsigned long window) { EXPECT_TRUE(xwindow::requestClose(window)); }},
      {"Ctrl+Q",
       [](unsigned long window) { EXPECT_TRUE(xwindow::pressKey(window, "q", false, true)); }},
  };
  int round = 0;
  for (const Request& request : requests) {
    SCOPED_TRACE(request.name);
    if (!frame) {
      frame = makeFrame(folder);
      waitForStartupStop(frame);
    }
    const std::string title = "long-copy-" + std::to_string(++round);
    frame->SetTitle(title);
    unsigned long window = 0;
    ASSERT_TRUE(WaitFor([&] { return (window = xwindow::byTitle(title)) != 0; }));
    sim.clearReceived();
    prompter.answerMessage(prompts::Answer::Ok);
    prompter.answerFiles({program});

    MyFrame* closing = frame;
    frame = nullptr;
    {
      PaintWatch watch(closing);
      bool sent = false;
      std::size_t heldAt = 0;  // the paint that first showed the held close
      watch.onSeen = [&](const PaintWatch::Seen& seen) {
        // A quarter of the program on the line: the request comes.
        if (!sent && seen.progressShown && seen.progress > 250) {
          sent = true;
          request.send(window);
        }
        if (sent && heldAt == 0 && seen.status == HELD) heldAt = watch.seen.size();
      };
      Clock::time_point start, end;
      commandInLoop(closing, ID_COPY_TO_RIRE, watch, start, end);

      // Painted all along, the bar moving.
      std::vector<int> inFlight;
      for (const auto& seen : watch.seen)
        if (seen.progressShown && seen.progress > 0 && seen.progress < 1000)
          inFlight.push_back(seen.progress);
      EXPECT_GE(inFlight.size(), 2u);
      EXPECT_TRUE(std::is_sorted(inFlight.begin(), inFlight.end()));
      Clock::time_point last = start;
      for (const auto& seen : watch.seen) {
        EXPECT_LT(seen.at - last, timebound::upTo(std::chrono::milliseconds(1500)));
        last = seen.at;
      }
      // Answered while the program was still on its way.
      EXPECT_TRUE(sent);
      EXPECT_GT(heldAt, 0u);
      if (heldAt > 0) {
        EXPECT_LT(watch.seen[heldAt - 1].progress, 1000);
        EXPECT_TRUE(watch.seen[heldAt - 1].progressShown);
      }
      // The copy went through whole, with its closing message.
      const auto files = sim.flashFiles();
      EXPECT_EQ(files.size(), 1u);
      if (!files.empty()) {
        EXPECT_EQ(files[0].name, "long");
        EXPECT_EQ(files[0].program.size(), 60001u);
      }
      EXPECT_FALSE(prompter.asked.empty());
      if (!prompter.asked.empty()) {
        EXPECT_EQ(prompter.asked.back().title, " Done ");
      }
      prompter.asked.clear();
    }
    // Then the window closes.
    if (!WaitFor([closing] { return !isTopLevel(closing); }, std::chrono::seconds(10))) {
      ADD_FAILURE() << "the window stayed";
      frame = closing;
      break;
    }
  }
}

using LongCommandTest = SimWindowTest;

// Ctrl+Q pressed while a command's own message box is up reaches the box, not
// the window: it is held all the same, and the window closes once the box is
// closed and the command has ended. The box is the toolkit's own.
TEST_F(LongCommandTest, CtrlQInACommandsMessageBoxIsHeld) {
  prompts::install(nullptr);
  MyFrame* closing = frame;
  frame = nullptr;
  std::atomic<bool> pressed{false};
  std::thread user([&] {
    unsigned long box = 0;
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    while (Clock::now() < deadline && (box = xwindow::byTitle("GRS Hits")) == 0)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    if (box == 0) return;
    pressed = xwindow::pressKey(box, "q", false, true);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    // Then the box is closed; its close box until it is gone.
    while (Clock::now() < deadline && xwindow::byTitle("GRS Hits") != 0) {
      xwindow::requestClose(box);
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
  });
  std::string status;
  bool stillThere = false;
  {
    wxGUIEventLoop loop;
    wxTheApp->CallAfter([&] {
      sendCommand(closing, ID_GRS_HITS);  // "No GRS Hits" in a box
      status = closing->GetStatusBar()->GetStatusText(0).utf8_string();
      stillThere = isTopLevel(closing);
      loop.Exit();
    });
    loop.Run();
  }
  user.join();
  prompts::install(&prompter);
  EXPECT_TRUE(pressed);
  EXPECT_TRUE(stillThere);
  EXPECT_EQ(status, HELD);
  if (!WaitFor([closing] { return !isTopLevel(closing); }, std::chrono::seconds(10))) {
    ADD_FAILURE() << "the window stayed";
    frame = closing;
  }
}

// A network peer that takes the connection and never says a word.
class SilentPeer {
 public:
  SilentPeer() {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    // Room for every connection of the command's tries, never accepted.
    ::listen(fd_, 64);
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
  }
  ~SilentPeer() { ::close(fd_); }
  SilentPeer(const SilentPeer&) = delete;
  SilentPeer& operator=(const SilentPeer&) = delete;
  std::string address() const { return "tcp://127.0.0.1:" + std::to_string(port_); }

 private:
  int fd_ = -1;
  int port_ = 0;
};

// The close box pressed a second into the tries: the window answers at once
// (its status bar painted with the held close during the wait) and closes
// when Run has ended.
TEST_F(LongCommandTest, RunAgainstASilentPeerKeepsTheWindowPaintedAndNamesItself) {
  const SilentPeer peer;
  setAddress(frame->generator().device(), peer.address().c_str());
  frame->editor()->SetValue("1000\n");
  frame->SetTitle("silent-peer");
  unsigned long window = 0;
  ASSERT_TRUE(WaitFor([&] { return (window = xwindow::byTitle("silent-peer")) != 0; }));
  MyFrame* closing = frame;
  frame = nullptr;
  std::thread user([window] {
    std::this_thread::sleep_for(std::chrono::seconds(1));
    xwindow::requestClose(window);
  });
  Clock::time_point start, end;
  {
    PaintWatch watch(closing);
    commandInLoop(closing, ID_RUN, watch, start, end);
    user.join();
    ASSERT_FALSE(prompter.asked.empty());
    expectMessage(prompter.asked.back(), "Cannot get attention.   Status:0     ", "Run",
                  prompts::Icon::Information);
    // Seconds of tries; the held close was painted within a try of the request.
    EXPECT_GT(end - start, std::chrono::seconds(4));
    const auto held =
        std::find_if(watch.seen.begin(), watch.seen.end(),
                     [](const PaintWatch::Seen& seen) { return seen.status == HELD; });
    ASSERT_NE(held, watch.seen.end());
    EXPECT_LT(held->at - start,
              std::chrono::seconds(1) + timebound::upTo(std::chrono::milliseconds(1200)));
  }
  if (!WaitFor([closing] { return !isTopLevel(closing); }, std::chrono::seconds(10))) {
    ADD_FAILURE() << "the window stayed";
    frame = closing;
  }
}

// A file larger than any program Run takes is named with the bound, before
// it is read and before anything of the copy goes out: only the opening and
// the stop that come before the file choice reach the generator.
TEST_F(LongCommandTest, CopyRefusesAFileOverTheProgramBound) {
  const std::string big = folder / "big.frq";
  const std::string small = folder / "small.frq";
  putFile(big, "");
  std::filesystem::resize_file(big, (64u << 20) + 1);  // sparse
  putFile(small, "1000\n");
  sim.clearReceived();
  prompter.answerMessage(prompts::Answer::Ok);
  prompter.answerFiles({small, big});
  const auto started = Clock::now();
  sendCommand(frame, ID_COPY_TO_RIRE);
  EXPECT_LT(Clock::now() - started, timebound::upTo(std::chrono::seconds(2)));
  ASSERT_EQ(prompter.asked.size(), 3u);
  expectMessage(prompter.asked[2],
                "big.frq is too large to copy: 67108865 bytes, and at most 67108864 (64 MB) can "
                "be copied.\nNothing was copied.",
                "Error", prompts::Icon::Warning);
  const Bytes expected = {0x00, 0x15, 0x16, 0x17, 0x18, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2};
  EXPECT_EQ(wire(expected.size()), expected);
  EXPECT_TRUE(sim.flashFiles().empty());
  EXPECT_EQ(frame->generator().device().isOpen, 0);
}

}  // namespace
