// The built window started as a user starts it, against the simulated
// generator: under a window manager it comes back where it was, with no
// toolkit warning on the way; and told to end from outside while the editor holds unsaved
// text: by SIGTERM, SIGHUP and SIGINT in each state of the generator (idle,
// a monitored run, a stand-alone run), and by the loss of its display. Each
// time the generator is stopped and the text is kept in a recovery file of
// that ending's own. A write past the file-size limit is reported and ends
// nothing.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "../device/pty_fixture.h"
#include "../shared/temp_folder.h"
#include "../time_bounds.h"
#include "common/recovery.h"
#include "sim/generator.h"
#include "x_window.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
using Bytes = std::vector<unsigned char>;

const char* const PROGRAM = "dwell 60\n1000\n2000\n";

// The window as a child process with its own environment; killed if still
// there at the end.
class Window {
 public:
  Window(const std::string& program, const std::vector<std::string>& args,
         const std::vector<std::string>& environment, const std::string& log,
         rlim_t fileSizeLimit = RLIM_INFINITY) {
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    std::vector<std::string> variables = environment;
    for (char** entry = environ; *entry; ++entry) {
      const std::string text = *entry;
      const std::string name = text.substr(0, text.find('='));
      bool overridden = false;
      for (const std::string& own : environment) overridden |= own.rfind(name + "=", 0) == 0;
      if (!overridden) variables.push_back(text);
    }
    std::vector<char*> envp;
    for (std::string& variable : variables) envp.push_back(variable.data());
    envp.push_back(nullptr);
    const int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(out, 1);
      ::dup2(out, 2);
      // The signals' dispositions the test program set are not the user's.
      for (const int s : {SIGTERM, SIGHUP, SIGINT, SIGXFSZ}) ::signal(s, SIG_DFL);
      if (fileSizeLimit != RLIM_INFINITY) {
        rlimit limit{};
        ::getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = fileSizeLimit;
        ::setrlimit(RLIMIT_FSIZE, &limit);
      }
      ::execve(program.c_str(), argv.data(), envp.data());
      ::_exit(127);
    }
    ::close(out);
  }
  ~Window() {
    if (pid_ > 0 && !ended_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  int pid() const { return pid_; }
  bool alive() {
    if (ended_) return false;
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
      ended_ = true;
      status_ = status;
    }
    return !ended_;
  }
  // The wait status once it ended within the bound; -1 if it did not.
  int waitEnd(std::chrono::milliseconds bound) {
    const auto end = Clock::now() + bound;
    while (alive() && Clock::now() < end)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return ended_ ? status_ : -1;
  }

 private:
  int pid_ = -1;
  bool ended_ = false;
  int status_ = 0;
};

template <typename Condition>
bool eventually(Condition condition, std::chrono::milliseconds bound = std::chrono::seconds(10)) {
  const auto end = Clock::now() + timebound::upTo(bound);
  while (Clock::now() < end) {
    if (condition()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return condition();
}

bool holdsStop(const Bytes& bytes) {
  const Bytes stop(10, 0x02);
  return std::search(bytes.begin(), bytes.end(), stop.begin(), stop.end()) != bytes.end();
}

enum class RunState { Idle, Monitored, StandAlone };

const char* nameOf(RunState state) {
  switch (state) {
    case RunState::Idle:
      return "idle";
    case RunState::Monitored:
      return "monitored run";
    case RunState::StandAlone:
      return "stand-alone run";
  }
  return "";
}

struct VornProcessTest : ::testing::Test {
  void SetUp() override {
    ASSERT_TRUE(sim.start(devices.path())) << sim.lastError();
    std::filesystem::create_directories(folder / "bin");
    std::filesystem::create_directories(folder / "home");
    // Started as <folder>/bin/vorn: its settings are the test's own.
    std::filesystem::create_symlink(VORN_PATH, folder / "bin/vorn");
    program = folder / "p.frq";
    putFile(program, PROGRAM);
  }

  std::vector<std::string> environment(const std::string& display = "") const {
    std::vector<std::string> env{"VORN_DEVICE_DIR=" + devices.path(),
                                 "XDG_STATE_HOME=" + folder / "state", "HOME=" + folder / "home",
                                 "NO_AT_BRIDGE=1"};
    if (!display.empty()) env.push_back("DISPLAY=" + display);
    return env;
  }

  // Starts the window on program, waits for its start-up stop and its
  // window, and types a line at the start of its text.
  unsigned long startWithEdits(Window& window, const std::string& display = "") {
    EXPECT_TRUE(eventually([&] { return holdsStop(sim.received()) || !window.alive(); }))
        << "no start-up stop";
    unsigned long id = 0;
    EXPECT_TRUE(eventually([&] {
      return (id = xwindow::byProcess(window.pid(), "Vorn", display));
    })) << "no window";
    if (!id) return 0;
    EXPECT_TRUE(xwindow::typeInto(id, "1500\n", display));
    // The title marks the unsaved edit as soon as the first key is taken.
    EXPECT_TRUE(eventually([&] { return xwindow::byProcess(window.pid(), "*", display) != 0; }))
        << "the typed text did not reach the editor";
    // The whole text: Select All offers it as the primary selection once
    // every key typed before it was taken (a slow machine takes its time).
    std::string shown;
    const bool whole = eventually(
        [&, tries = 0]() mutable {
          if (tries++ % 50 == 0) xwindow::pressKey(id, "a", false, true, display);
          shown = xwindow::selectionText("PRIMARY", display);
          return shown == std::string("1500\n") + PROGRAM;
        },
        std::chrono::seconds(20));
    EXPECT_TRUE(whole) << "the editor holds \"" << shown << "\"";
    return id;
  }

  void enter(RunState state, unsigned long id, const std::string& display = "") {
    if (state == RunState::Idle) return;
    sim.clearReceived();
    if (state == RunState::Monitored) {
      ASSERT_TRUE(xwindow::pressKey(id, "F5", false, false, display));
      // Polled: poll bytes keep coming.
      ASSERT_TRUE(eventually([&] {
        const Bytes b = sim.received();
        return sim.programRunning() && std::count(b.begin(), b.end(), 0x01) >= 2;
      }));
    } else {
      ASSERT_TRUE(xwindow::pressKey(id, "r", true, false, display));
      ASSERT_TRUE(eventually([&] { return sim.programRunning(); }));
    }
  }

  // The text kept, the user's alone: 0600 in a folder 0700 (the mode bits:
  // root reads anything).
  void expectTextKept() {
    const std::string state = folder / "state/vorn";
    const std::vector<RecoveredText> kept = findRecoveredTexts(state);
    ASSERT_EQ(kept.size(), 1u) << "no recovery file";
    EXPECT_EQ(kept[0].text, std::string("1500\n") + PROGRAM);
    EXPECT_EQ(kept[0].programPath, program);
    EXPECT_EQ(modeOf(kept[0].file), 0600u);
    EXPECT_EQ(modeOf(state), 0700u);
  }
  static unsigned modeOf(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
  }

  std::vector<std::string> args() const { return {"-r", program}; }

  testpty::DeviceFolder devices;
  vornsim::Generator sim;
  TempFolder folder;
  std::string program;
};

TEST_F(VornProcessTest, SignalsStopTheGeneratorAndKeepTheText) {
  for (const int signal : {SIGTERM, SIGHUP, SIGINT}) {
    for (const RunState state : {RunState::Idle, RunState::Monitored, RunState::StandAlone}) {
      SCOPED_TRACE(std::string(strsignal(signal)) + ", " + nameOf(state));
      // Else the start would offer the text the ending before kept.
      std::filesystem::remove_all(folder / "state");
      sim.clearReceived();
      Window window(folder / "bin/vorn", args(), environment(), folder / "vorn.log");
      const unsigned long id = startWithEdits(window);
      ASSERT_NE(id, 0u) << fileBytes(folder / "vorn.log");
      enter(state, id);
      sim.clearReceived();
      ASSERT_EQ(::kill(window.pid(), signal), 0);
      // Bounded as Exit: the pause for the poller, its last stop, the join.
      const int status = window.waitEnd(timebound::upTo(std::chrono::milliseconds(5000)));
      ASSERT_NE(status, -1) << "the window did not end";
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 128 + signal)
          << "wait status " << status << "\n"
          << fileBytes(folder / "vorn.log");
      EXPECT_TRUE(holdsStop(sim.received())) << "no stop on the wire";
      EXPECT_FALSE(sim.programRunning());
      expectTextKept();
    }
  }
}

// A display of the test's own, to be taken away.
class PrivateDisplay {
 public:
  PrivateDisplay() {
    for (int number = 70; number < 100 && name_.empty(); ++number) {
      const std::string socket = "/tmp/.X11-unix/X" + std::to_string(number);
      if (::access(socket.c_str(), F_OK) == 0) continue;
      number_ = std::to_string(number);
      pid_ = ::fork();
      if (pid_ == 0) {
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 1);
        ::dup2(null, 2);
        const std::string display = ":" + std::to_string(number);
        ::execlp("Xvfb", "Xvfb", display.c_str(), "-screen", "0", "800x600x24", "-nolisten", "tcp",
                 static_cast<char*>(nullptr));
        ::_exit(127);
      }
      if (eventually([&] { return ::access(socket.c_str(), F_OK) == 0; })) {
        name_ = ":" + std::to_string(number);
      } else {
        end();
      }
    }
  }
  ~PrivateDisplay() { end(); }
  const std::string& name() const { return name_; }
  void end() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
    // Killed, the server leaves its socket and lock file behind: taken
    // away here, so that the next test finds the number free.
    if (!number_.empty()) {
      ::unlink(("/tmp/.X11-unix/X" + number_).c_str());
      ::unlink(("/tmp/.X" + number_ + "-lock").c_str());
    }
  }

 private:
  int pid_ = -1;
  std::string name_;
  std::string number_;  // the display's number, once a server was started for it
};

TEST_F(VornProcessTest, LostDisplayStopsTheGeneratorAndKeepsTheText) {
  for (const RunState state : {RunState::Idle, RunState::Monitored}) {
    SCOPED_TRACE(nameOf(state));
    std::filesystem::remove_all(folder / "state");
    sim.clearReceived();
    PrivateDisplay display;
    ASSERT_FALSE(display.name().empty()) << "no display of the test's own";
    Window window(folder / "bin/vorn", args(), environment(display.name()), folder / "vorn.log");
    const unsigned long id = startWithEdits(window, display.name());
    ASSERT_NE(id, 0u) << fileBytes(folder / "vorn.log");
    enter(state, id, display.name());
    sim.clearReceived();
    display.end();
    const int status = window.waitEnd(timebound::upTo(std::chrono::milliseconds(5000)));
    ASSERT_NE(status, -1) << "the window did not end";
    EXPECT_TRUE(holdsStop(sim.received())) << "no stop on the wire";
    EXPECT_FALSE(sim.programRunning());
    expectTextKept();
  }
}

// Past the file-size limit a write fails and is told; the window goes on,
// the file keeps its text, and a signal still ends it while the message is up.
TEST_F(VornProcessTest, WritePastTheFileSizeLimitIsReported) {
  const std::string big = std::string(PROGRAM) + std::string(3000, '#') + "\n";
  putFile(program, big);
  Window window(folder / "bin/vorn", args(), environment(), folder / "vorn.log", 2048);
  unsigned long id = 0;
  ASSERT_TRUE(eventually([&] { return (id = xwindow::byProcess(window.pid(), "Vorn")) != 0; }))
      << fileBytes(folder / "vorn.log");
  ASSERT_TRUE(xwindow::pressKey(id, "s", true));
  EXPECT_TRUE(eventually([&] { return xwindow::byProcess(window.pid(), "Save File") != 0; }))
      << "no message about the failed save";
  EXPECT_TRUE(window.alive());
  EXPECT_EQ(fileBytes(program), big);
  ASSERT_EQ(::kill(window.pid(), SIGTERM), 0);
  const int status = window.waitEnd(timebound::upTo(std::chrono::milliseconds(5000)));
  EXPECT_TRUE(status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 128 + SIGTERM)
      << "wait status " << status;
}

// Under a window manager (which places a window by its own rule unless told
// otherwise) the window opens at its remembered place, comes back where the
// user moved it, and starts without a warning of the toolkit.
TEST_F(VornProcessTest, ComesBackWhereItWasUnderAWindowManager) {
  PrivateDisplay display;
  ASSERT_FALSE(display.name().empty()) << "no display of the test's own";
  Window manager("/usr/bin/openbox", {}, {"DISPLAY=" + display.name()}, folder / "manager.log");
  ASSERT_TRUE(eventually([&] { return xwindow::managerRuns(display.name()); }))
      << "the window manager did not start: " << fileBytes(folder / "manager.log");
  putFile(folder / "bin/vorn.cfg", "windowx=120\nwindowy=70\nwindowwidth=600\nwindowheight=480\n");
  const auto placedAt = [&](unsigned long id, int x, int y) {
    xwindow::Box box;
    const bool there = eventually(
        [&] { return xwindow::outerBox(id, box, display.name()) && box.x == x && box.y == y; });
    EXPECT_TRUE(there) << "at " << box.x << "," << box.y << " instead of " << x << "," << y;
    return there;
  };
  const struct {
    int x, y;      // where the window is expected
    int toX, toY;  // where the user then moves it
  } starts[] = {{120, 70, 60, 40}, {60, 40, 60, 40}};
  for (const auto& start : starts) {
    SCOPED_TRACE(std::to_string(start.x) + "," + std::to_string(start.y));
    Window window(folder / "bin/vorn", {}, environment(display.name()), folder / "vorn.log");
    unsigned long id = 0;
    ASSERT_TRUE(eventually([&] {
      return (id = xwindow::byProcess(window.pid(), "Vorn", display.name())) != 0;
    })) << fileBytes(folder / "vorn.log");
    placedAt(id, start.x, start.y);
    if (start.toX != start.x || start.toY != start.y) {
      // Moved once the window has started (its start-up stop went out): a
      // move that reaches the manager before it manages the window is lost,
      // and the user, seeing it stay, moves it again.
      EXPECT_TRUE(eventually([&] { return holdsStop(sim.received()) || !window.alive(); }));
      xwindow::Box box;
      const bool moved = eventually(
          [&, tries = 0]() mutable {
            if (tries++ % 100 == 0) xwindow::moveTo(id, start.toX, start.toY, display.name());
            return xwindow::outerBox(id, box, display.name()) && box.x == start.toX &&
                   box.y == start.toY;
          },
          std::chrono::seconds(20));
      EXPECT_TRUE(moved) << "at " << box.x << "," << box.y << " instead of " << start.toX << ","
                         << start.toY;
    }
    ASSERT_TRUE(xwindow::requestClose(id, display.name()));
    ASSERT_NE(window.waitEnd(timebound::upTo(std::chrono::milliseconds(5000))), -1)
        << "the window did not end";
    const std::string log = fileBytes(folder / "vorn.log");
    EXPECT_EQ(log.find("Gtk-"), std::string::npos) << log;
  }
}

}  // namespace
