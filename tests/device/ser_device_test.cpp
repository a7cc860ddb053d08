// Opening, configuring and closing the generator's node, against a
// pseudo-terminal linked into a temporary device folder.
#include "device/ser_device.h"

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "../time_bounds.h"
#include "pty_fixture.h"

namespace {

using testpty::Bytes;

const Bytes WAKE_UP = {0x00, 0x15, 0x16, 0x17, 0x18};
const char NODE[] = "tty.usbserial-QZ1234";

void putText(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

std::string readText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

int openDescriptors() {
  int count = 0;
  DIR* dir = opendir("/proc/self/fd");
  while (readdir(dir)) ++count;
  closedir(dir);
  return count;
}

class OpenPort : public ::testing::Test {
 protected:
  void SetUp() override {
    initDevice(device);
    folder.link(NODE, pty.slavePath());
  }
  void TearDown() override { closePort(device); }

  testpty::DeviceFolder folder;
  testpty::Pty pty;
  serDevice device;
};

}  // namespace

TEST_F(OpenPort, SendsWakeUpAndLeavesRecordOpen) {
  openPort(device);
  EXPECT_EQ(device.isOpen, 1);
  EXPECT_STREQ(device.errorText, "");
  EXPECT_EQ(pty.drain(), WAKE_UP);
}

TEST_F(OpenPort, SetsTheLineFlagsAndLeavesTheRestAsFound) {
  // Start from a cooked line with every flag the open must clear, plus some
  // it must leave alone.
  termios before{};
  tcgetattr(pty.slave(), &before);
  before.c_iflag |= BRKINT | PARMRK | INPCK | INLCR | ICRNL | IXON | IXOFF | IXANY | IMAXBEL |
                    IGNBRK | IGNPAR | IGNCR;
  before.c_oflag |= OPOST | ONLCR;
  before.c_cflag &= ~static_cast<tcflag_t>(CSIZE | CREAD | CLOCAL);
  before.c_cflag |= CS7 | CSTOPB | PARENB | CRTSCTS | HUPCL;
  before.c_lflag |= ICANON | ISIG | ECHO | ECHOE | ECHOK | IEXTEN;
  before.c_cc[VMIN] = 5;
  before.c_cc[VTIME] = 3;
  before.c_cc[VINTR] = 0x1B;
  ASSERT_EQ(tcsetattr(pty.slave(), TCSANOW, &before), 0);

  openPort(device);
  ASSERT_EQ(device.isOpen, 1);
  termios after{};
  ASSERT_EQ(tcgetattr(pty.slave(), &after), 0);

  EXPECT_EQ(
      after.c_iflag & (BRKINT | PARMRK | INPCK | INLCR | ICRNL | IXON | IXOFF | IXANY | IMAXBEL),
      0u);
  EXPECT_EQ(after.c_iflag & (IGNBRK | IGNPAR | IGNCR), IGNBRK | IGNPAR | IGNCR);
  EXPECT_EQ(after.c_oflag & OPOST, 0u);
  EXPECT_EQ(after.c_oflag & ONLCR, static_cast<tcflag_t>(ONLCR));
  EXPECT_EQ(after.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
  EXPECT_EQ(after.c_cflag & (CSTOPB | PARENB | CRTSCTS), 0u);
  EXPECT_EQ(after.c_cflag & (CREAD | CLOCAL | HUPCL), CREAD | CLOCAL | HUPCL);
  EXPECT_EQ(after.c_lflag & (ICANON | ISIG | ECHO | ECHOE), 0u);
  EXPECT_EQ(after.c_lflag & (ECHOK | IEXTEN), ECHOK | IEXTEN);
  EXPECT_EQ(cfgetispeed(&after), static_cast<speed_t>(B230400));
  EXPECT_EQ(cfgetospeed(&after), static_cast<speed_t>(B230400));
  EXPECT_EQ(after.c_cc[VMIN], 5);
  EXPECT_EQ(after.c_cc[VTIME], 3);
  EXPECT_EQ(after.c_cc[VINTR], 0x1B);
  // Output processing was off before the wake-up went out.
  EXPECT_EQ(pty.drain(), WAKE_UP);
}

TEST_F(OpenPort, ReopenClosesTheOldDescriptorAndWakesAgain) {
  openPort(device);
  pty.drain();
  const int descriptors = openDescriptors();
  for (int i = 0; i < 5; ++i) {
    openPort(device);
    ASSERT_EQ(device.isOpen, 1);
    EXPECT_EQ(pty.drain(), WAKE_UP);
  }
  EXPECT_EQ(openDescriptors(), descriptors);

  // A failed open after a good one leaks nothing either.
  folder.remove(NODE);
  openPort(device);
  EXPECT_EQ(device.isOpen, 0);
  EXPECT_EQ(openDescriptors(), descriptors - 1);
}

// The adapter must never become the application's controlling terminal, and
// a program the application starts must not inherit the line.
TEST_F(OpenPort, NeverTheControllingTerminalAndClosedOnExec) {
  openPort(device);
  ASSERT_EQ(device.isOpen, 1);
  EXPECT_NE(fcntl(device.fd, F_GETFD) & FD_CLOEXEC, 0);
  EXPECT_EQ(pty.drain(), WAKE_UP);  // nothing else changes on the wire
  closePort(device);

  // A session leader without a controlling terminal takes the first terminal
  // it opens as its own, unless the open says otherwise.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (setsid() < 0) _exit(10);
    if (open("/dev/tty", O_RDWR) >= 0) _exit(11);  // had one already
    serDevice own;
    initDevice(own);
    openPort(own);
    if (own.isOpen != 1) _exit(12);
    _exit(open("/dev/tty", O_RDWR) >= 0 ? 1 : 0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: the adapter became the controlling terminal";
  pty.drain();
}

TEST_F(OpenPort, Failures) {
  struct Case {
    const char* name;
    const char* target;  // nullptr: no entry at all
    const char* text;
  };
  const Case cases[] = {
      {NODE, nullptr, "Cannot open device file"},
      {"tty.usbserial-AB1234", "/dev/null", "Cannot open device file"},
      {NODE, "/nonexistent/tty", "Cannot open USB"},
  };
  for (const Case& c : cases) {
    folder.remove(NODE);
    if (c.target) folder.link(c.name, c.target);
    setErrorText(device, "left from before");
    openPort(device);
    EXPECT_EQ(device.isOpen, 0) << c.name;
    EXPECT_STREQ(device.errorText, c.text) << c.name << " -> " << (c.target ? c.target : "");
    folder.remove(c.name);
  }
}

// Only a character device that is a terminal is opened: nothing is written
// to anything else named like the node, directly or through a link, and a
// named pipe never blocks the open.
TEST_F(OpenPort, OnlyATerminalIsOpened) {
  const std::string victim = folder.path() + "/victim.txt";
  const std::string pipe = folder.path() + "/pipe";
  const std::string victimText = "keep these bytes\n";
  struct Case {
    const char* kind;
    std::function<void(const std::string& node)> make;
    bool opens;
  };
  const Case cases[] = {
      {"regular file", [&](const std::string& node) { putText(node, victimText); }, false},
      {"link to a regular file", [&](const std::string&) { folder.link(NODE, victim); }, false},
      {"named pipe", [&](const std::string& node) { mkfifo(node.c_str(), 0600); }, false},
      {"link to a named pipe", [&](const std::string&) { folder.link(NODE, pipe); }, false},
      {"folder", [&](const std::string& node) { mkdir(node.c_str(), 0700); }, false},
      {"link to a character device that is no terminal",
       [&](const std::string&) { folder.link(NODE, "/dev/null"); }, false},
      {"link to a pseudo-terminal", [&](const std::string&) { folder.link(NODE, pty.slavePath()); },
       true},
  };
  putText(victim, victimText);
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    const std::string node = folder.path() + "/" + NODE;
    std::filesystem::remove_all(node);
    c.make(node);
    // A reader on each pipe, so that an open for writing would succeed.
    struct stat made {};
    lstat(node.c_str(), &made);
    const int pipeReader = open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
    const int nodeReader = S_ISFIFO(made.st_mode) ? open(node.c_str(), O_RDONLY | O_NONBLOCK) : -1;
    const auto start = testpty::Clock::now();
    openPort(device);
    EXPECT_LT(testpty::msSince(start), timebound::ms(1000));
    EXPECT_EQ(device.isOpen, c.opens ? 1 : 0);
    if (c.opens) {
      EXPECT_EQ(pty.drain(), WAKE_UP);
    } else {
      EXPECT_STREQ(device.errorText, "Cannot open USB");
      EXPECT_EQ(readText(victim), victimText);
      if (S_ISREG(made.st_mode)) {
        EXPECT_EQ(readText(node), victimText);
      }
      char got = 0;
      EXPECT_LE(read(pipeReader, &got, 1), 0);
      if (nodeReader >= 0) {
        EXPECT_LE(read(nodeReader, &got, 1), 0);
      }
    }
    closePort(device);
    close(pipeReader);
    if (nodeReader >= 0) close(nodeReader);
  }
}

// A node that is there but not for this user says so, and how to mend it;
// any other failure of the open stays "Cannot open USB". (Root may open
// anything, so the open call's errno is given here.)
TEST(NodeOpenFailureText, PermissionTellsTheWayOut) {
  const struct {
    int error;
    const char* text;
  } cases[] = {
      {EACCES, "permission denied: install the udev rule or join the group that owns it"},
      {EPERM, "permission denied: install the udev rule or join the group that owns it"},
      {ENOENT, "Cannot open USB"},
      {ENODEV, "Cannot open USB"},
      {ENOTTY, "Cannot open USB"},
      {EBUSY, "Cannot open USB"},
      {EIO, "Cannot open USB"},
  };
  for (const auto& c : cases) EXPECT_STREQ(nodeOpenFailureText(c.error), c.text) << c.error;

  // A command shows that text in place of its own, as it does for a node in use.
  serDevice device;
  initDevice(device);
  setErrorText(device, PERMISSION_DENIED_TEXT);
  EXPECT_STREQ(openFailureText(device, "Cannot open device     "), "Cannot open device     ");
  device.accessDenied = 1;
  EXPECT_STREQ(openFailureText(device, "Cannot open device     "), PERMISSION_DENIED_TEXT);
}

TEST_F(OpenPort, LongNameIsOpenedByItsFullName) {
  folder.remove(NODE);
  const std::string longName = "tty.usbserial-QZ0123456789ABCD";  // 30 characters
  folder.link(longName, pty.slavePath());
  openPort(device);
  EXPECT_EQ(device.isOpen, 1) << device.errorText;
  EXPECT_EQ(pty.drain(), WAKE_UP);
}

TEST_F(OpenPort, SerialByIdLinkIsOpened) {
  folder.remove(NODE);
  folder.link("serial/by-id/usb-FTDI_FT232R_USB_UART_QZ12AB-if00-port0", pty.slavePath());
  openPort(device);
  EXPECT_EQ(device.isOpen, 1) << device.errorText;
  EXPECT_EQ(pty.drain(), WAKE_UP);
}

TEST_F(OpenPort, ChosenSerialOpensThatAdapter) {
  testpty::Pty other;
  folder.link("tty.usbserial-QZ5678", other.slavePath());
  setSerialNumber(device, "QZ5678");
  openPort(device);
  ASSERT_EQ(device.isOpen, 1);
  EXPECT_EQ(other.drain(), WAKE_UP);
  EXPECT_EQ(pty.drain(), Bytes{});
}

TEST_F(OpenPort, ReplugIsFoundAgain) {
  openPort(device);
  pty.drain();
  pty.unplug();
  closePort(device);

  testpty::Pty replugged;
  folder.link(NODE, replugged.slavePath());
  openPort(device);
  EXPECT_EQ(device.isOpen, 1) << device.errorText;
  EXPECT_EQ(replugged.drain(), WAKE_UP);
}

TEST(ClosePort, ClosedRecordIsLeftAlone) {
  serDevice device;
  initDevice(device);
  setErrorText(device, "kept");
  EXPECT_EQ(closePort(device), LinkResult::Ok);
  EXPECT_EQ(closePort(device), LinkResult::Ok);
  EXPECT_EQ(device.isOpen, 0);
  EXPECT_STREQ(device.errorText, "kept");
}

// A serial number is held whole or not at all: cut, it would name another
// generator or none.
TEST(SetSerialNumber, HeldWholeOrNotAtAll) {
  serDevice device;
  initDevice(device);
  setSerialNumber(device, "QZ12AB");
  EXPECT_STREQ(device.serialNumber, "QZ12AB");
  const std::string longest(sizeof device.serialNumber - 1, 'Q');
  setSerialNumber(device, longest.c_str());
  EXPECT_EQ(std::string(device.serialNumber), longest);
  setSerialNumber(device, (longest + "1").c_str());
  EXPECT_STREQ(device.serialNumber, "");
  setSerialNumber(device, "QZ12AB");
  setSerialNumber(device, nullptr);
  EXPECT_STREQ(device.serialNumber, "");
}
