// One program per generator: the lock openPort takes on the node, what a
// second program finds (nothing sent, the holder named), a holder that dies,
// and a monitored run that keeps the node between its opens. The other
// program is a real second process: util-linux's flock(1), or a child of
// this one that opened the node with openPort.
#include <dirent.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "../shared/lock_holder.h"
#include "device/ser_device.h"
#include "pty_fixture.h"

namespace {

using lockholder::otherProgramCanLock;
using testpty::Bytes;

const Bytes WAKE_UP = {0x00, 0x15, 0x16, 0x17, 0x18};
const char NODE[] = "tty.usbserial-QZ1234";

int openDescriptors() {
  int count = 0;
  DIR* dir = opendir("/proc/self/fd");
  while (readdir(dir)) ++count;
  closedir(dir);
  return count;
}

std::string inUseBy(const std::string& program, pid_t pid) {
  return std::string(IN_USE_TEXT) + " (" + program + ", process " + std::to_string(pid) + ")";
}

// A child process that opens the node with openPort under the given program
// name and keeps it open until it is killed.
class ChildHolder {
 public:
  explicit ChildHolder(const char* programName) {
    int ready[2];
    if (pipe(ready) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      close(ready[0]);
      prctl(PR_SET_NAME, programName);
      serDevice own;
      initDevice(own);
      openPort(own);
      const char result = own.isOpen == 1 ? 'y' : 'n';
      if (write(ready[1], &result, 1) != 1) _exit(1);
      for (;;) pause();
    }
    close(ready[1]);
    char result = 0;
    opened_ = pid_ > 0 && read(ready[0], &result, 1) == 1 && result == 'y';
    close(ready[0]);
  }
  ~ChildHolder() { kill(); }
  ChildHolder(const ChildHolder&) = delete;
  ChildHolder& operator=(const ChildHolder&) = delete;

  bool opened() const { return opened_; }
  pid_t pid() const { return pid_; }
  // Dies without closing anything itself.
  void kill() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
  bool opened_ = false;
};

class NodeLock : public ::testing::Test {
 protected:
  void SetUp() override {
    initDevice(device);
    folder.link(NODE, pty.slavePath());
  }
  void TearDown() override {
    closePort(device);
    releaseNodeLock(device);
  }
  std::string node() const { return folder.path() + "/" + NODE; }

  testpty::DeviceFolder folder;
  testpty::Pty pty;
  serDevice device;
};

}  // namespace

TEST_F(NodeLock, AnotherProgramsLockKeepsTheGeneratorAndIsNamed) {
  {
    lockholder::LockHolder flock(node());
    ASSERT_TRUE(flock.holding());
    setErrorText(device, "left from before");
    openPort(device);
    EXPECT_EQ(device.isOpen, 0);
    EXPECT_EQ(device.inUse, 1);
    EXPECT_EQ(device.errorText, inUseBy("flock", flock.pid()));
    EXPECT_STREQ(openFailureText(device, "Cannot open device     "), device.errorText);
    EXPECT_EQ(pty.drain(), Bytes{}) << "nothing may reach a generator another program uses";
  }
  // Let go: the node opens as before.
  openPort(device);
  ASSERT_EQ(device.isOpen, 1) << device.errorText;
  EXPECT_EQ(device.inUse, 0);
  EXPECT_STREQ(openFailureText(device, "Cannot open device     "), "Cannot open device     ");
  EXPECT_EQ(pty.drain(), WAKE_UP);

  // And while it is open here, the other program cannot take it.
  EXPECT_FALSE(otherProgramCanLock(node()));
  closePort(device);
  EXPECT_TRUE(otherProgramCanLock(node()));
}

TEST_F(NodeLock, TheHolderIsNamedAsItCallsItselfPrintableOnly) {
  ChildHolder child("odd\x1b[1mname");
  ASSERT_TRUE(child.opened());
  pty.drain();
  openPort(device);
  EXPECT_EQ(device.isOpen, 0);
  EXPECT_EQ(device.errorText, inUseBy("odd?[1mname", child.pid()));
  EXPECT_EQ(pty.drain(), Bytes{});
}

// The kernel lets the lock go with its program: a holder that died without
// closing anything blocks nothing.
TEST_F(NodeLock, AHolderThatDiedBlocksNothing) {
  ChildHolder child("holder");
  ASSERT_TRUE(child.opened());
  child.kill();
  pty.drain();
  openPort(device);
  EXPECT_EQ(device.isOpen, 1) << device.errorText;
  EXPECT_EQ(pty.drain(), WAKE_UP);
}

// A monitored run opens and closes the node for each poll; between two
// polls no other program may take it, while the run itself opens it again.
TEST_F(NodeLock, AHeldLockSpansTheOpensOfOneRecord) {
  const int descriptors = openDescriptors();
  openPort(device);
  ASSERT_EQ(device.isOpen, 1);
  holdNodeLock(device);
  closePort(device);
  EXPECT_FALSE(otherProgramCanLock(node()));
  for (int poll = 0; poll < 3; ++poll) {
    openPort(device);
    ASSERT_EQ(device.isOpen, 1) << device.errorText;
    closePort(device);
    EXPECT_FALSE(otherProgramCanLock(node())) << "between polls";
  }
  Bytes fourWakeUps;
  for (int open = 0; open < 4; ++open)
    fourWakeUps.insert(fourWakeUps.end(), WAKE_UP.begin(), WAKE_UP.end());
  EXPECT_EQ(pty.drain(), fourWakeUps);

  // Another record of the same program is another user of the line.
  serDevice other;
  initDevice(other);
  openPort(other);
  EXPECT_EQ(other.isOpen, 0);
  EXPECT_EQ(other.inUse, 1);

  releaseNodeLock(device);
  EXPECT_TRUE(otherProgramCanLock(node()));
  EXPECT_EQ(openDescriptors(), descriptors);
  // Holding needs an open node; on a closed record it does nothing.
  holdNodeLock(device);
  EXPECT_TRUE(otherProgramCanLock(node()));
}

// An adapter unplugged during a run and plugged in again is a new device:
// the run's lock moves to it and the old one is let go.
TEST_F(NodeLock, AHeldLockMovesToTheAdapterFoundAgain) {
  const int descriptors = openDescriptors();
  openPort(device);
  holdNodeLock(device);
  closePort(device);
  pty.unplug();

  testpty::Pty replugged;
  folder.link(NODE, replugged.slavePath());
  openPort(device);
  ASSERT_EQ(device.isOpen, 1) << device.errorText;
  closePort(device);
  EXPECT_FALSE(otherProgramCanLock(node()));
  releaseNodeLock(device);
  EXPECT_TRUE(otherProgramCanLock(node()));
  // The replugged pair's two descriptors are the only new ones.
  EXPECT_EQ(openDescriptors(), descriptors + 2 - 1);
}
