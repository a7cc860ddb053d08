// The vorn-sim program itself: faults given on its command line reach the
// wire, and its link goes when a signal ends it; served on the network, it
// listens on loopback only and serves one client at a time.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "net_client.h"
#include "pty_client.h"

extern char** environ;

namespace {

using simtest::Bytes;
using simtest::NetClient;
using simtest::PtyClient;

bool exists(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

bool waitUntil(bool wanted, const std::string& path, int timeoutMs) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (exists(path) != wanted) {
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

// vorn-sim started in a fresh folder with extra arguments (given --listen,
// it is not given the folder); killed and reaped if a test leaves it running.
class SimProcess {
 public:
  // readerGone: nobody reads what it prints (the pipe's reading end is
  // closed before it starts).
  explicit SimProcess(std::vector<std::string> extra, bool readerGone = false) {
    char name[] = "/tmp/vorn-sim-process-XXXXXX";
    folder = ::mkdtemp(name);
    std::vector<std::string> args = {VORN_SIM_PATH, "--serial", "QZ7"};
    if (std::find(extra.begin(), extra.end(), "--listen") == extra.end())
      args.insert(args.end(), {"--dir", folder});
    args.insert(args.end(), extra.begin(), extra.end());
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    int out[2];
    if (::pipe(out) != 0) return;
    if (readerGone) {
      ::close(out[0]);
      out[0] = -1;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    if (out[0] >= 0) posix_spawn_file_actions_addclose(&actions, out[0]);
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    if (readerGone) {
      link = folder + "/tty.usbserial-QZ7";
      return;
    }
    // The first line it prints is the link path (or the address).
    char c = 0;
    pollfd p{out[0], POLLIN, 0};
    while (pid > 0 && ::poll(&p, 1, 3000) > 0 && ::read(out[0], &c, 1) == 1 && c != '\n') link += c;
    ::close(out[0]);
  }
  ~SimProcess() {
    if (pid > 0) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
    }
    ::unlink(link.c_str());
    ::rmdir(folder.c_str());
  }
  // Sends signal and returns the exit status (-1 when it did not end in 3 s).
  int endWith(int signal) {
    ::kill(pid, signal);
    return exitStatus();
  }
  // The exit status once it has ended (-1 when it did not end in 3 s).
  int exitStatus() {
    for (int i = 0; i < 300; ++i) {
      int status = 0;
      if (::waitpid(pid, &status, WNOHANG) == pid) {
        pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return -1;
  }

  std::string folder;
  std::string link;
  pid_t pid = -1;
};

TEST(SimProcess, FaultsFromTheCommandLineReachTheWire) {
  SimProcess sim({"--fault", "wrong-attention,byte=0x6b", "--fault", "short,command=0x05,keep=10",
                  "--fault", "unplug,command=0x05,keep=3", "--replug-after", "200"});
  ASSERT_EQ(sim.link, sim.folder + "/tty.usbserial-QZ7");
  {
    PtyClient line(sim.link);
    ASSERT_TRUE(line.isOpen());
    line.write({0x08});
    EXPECT_EQ(line.read(1), Bytes{0x6B});  // the wrong attention byte, once
    line.write({0x08});
    EXPECT_EQ(line.read(1), Bytes{0x4C});
    line.write({0x05});
    EXPECT_EQ(line.read(62, 300).size(), 10u);  // short
    line.write({0x08});
    EXPECT_EQ(line.read(1), Bytes{0x4C});
    line.write({0x05});
    EXPECT_EQ(line.read(62, 300).size(), 3u);  // then unplugged
    EXPECT_TRUE(line.hungUp());
  }
  EXPECT_TRUE(waitUntil(false, sim.link, 1000));
  ASSERT_TRUE(waitUntil(true, sim.link, 2000)) << "not replugged";
  PtyClient again(sim.link);
  again.write({0x08});
  EXPECT_EQ(again.read(1), Bytes{0x4C});
  EXPECT_EQ(sim.endWith(SIGTERM), 0);
}

TEST(SimProcess, LinkGoesWhenASignalEndsIt) {
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(strsignal(signal));
    SimProcess sim({});
    ASSERT_FALSE(sim.link.empty());
    ASSERT_TRUE(exists(sim.link));
    EXPECT_EQ(sim.endWith(signal), 0);
    EXPECT_FALSE(exists(sim.link));
  }
}

// Printing the link path to a reader that has gone does not end it before
// it can remove the link.
TEST(SimProcess, ReaderGoneBeforeThePathIsPrinted) {
  SimProcess sim({}, true);
  ASSERT_TRUE(waitUntil(true, sim.link, 3000));
  std::this_thread::sleep_for(std::chrono::milliseconds(100));  // past the printing
  EXPECT_EQ(sim.endWith(SIGTERM), 0);
  EXPECT_FALSE(exists(sim.link));
}

TEST(SimProcess, BadFaultIsRefusedBeforeAnythingIsLinked) {
  SimProcess sim({"--fault", "quiet"});
  EXPECT_TRUE(sim.link.empty());
  int status = 0;
  ASSERT_EQ(::waitpid(sim.pid, &status, 0), sim.pid);
  sim.pid = -1;
  EXPECT_EQ(WEXITSTATUS(status), 2);
}

TEST(SimProcess, ListensOnLoopbackOnly) {
  const std::vector<std::vector<std::string>> refused = {
      {"--listen", "tcp://0.0.0.0:0"},
      {"--listen", "rfc2217://192.168.1.20:4000"},
      {"--listen", "telnet://127.0.0.1:0"},
      {"--listen", "tcp://127.0.0.1:70000"},
      {"--listen", "tcp://127.0.0.1"},
      {"--listen", "tcp://127.0.0.1:0", "--dir", "/"},  // one line at a time
  };
  for (const auto& args : refused) {
    SCOPED_TRACE(args[1]);
    SimProcess sim(args);
    EXPECT_TRUE(sim.link.empty()) << sim.link;
    EXPECT_EQ(sim.exitStatus(), 2);
  }
  SimProcess sim({"--listen", "rfc2217://localhost:0"});
  EXPECT_EQ(sim.link.rfind("rfc2217://127.0.0.1:", 0), 0u) << sim.link;
  EXPECT_EQ(sim.endWith(SIGTERM), 0);
}

TEST(SimProcess, ServesOneClientAtATime) {
  SimProcess sim({"--listen", "tcp://127.0.0.1:0"});
  ASSERT_EQ(sim.link.rfind("tcp://127.0.0.1:", 0), 0u) << sim.link;
  const int port = std::stoi(sim.link.substr(sim.link.rfind(':') + 1));
  NetClient first(port);
  ASSERT_TRUE(first.connected());
  first.write({0x08});
  EXPECT_EQ(first.read(1), Bytes{0x4C});
  // A second client is told so and let go; the first is still served.
  NetClient second(port);
  const Bytes notice = second.read(64);
  EXPECT_EQ(std::string(notice.begin(), notice.end()), "Port already in use\r\n");
  EXPECT_TRUE(second.ended());
  first.write({0x08});
  EXPECT_EQ(first.read(1), Bytes{0x4C});
  EXPECT_EQ(sim.endWith(SIGTERM), 0);
}

}  // namespace
