// The connection record and the operations on the generator's device node:
// opening and configuring it as a raw 230400 bit/s line, the wake-up
// sequence, closing it, and the chosen serial number.
#include "device/ser_device.h"

#include <fcntl.h>
#include <termios.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "device/exchange.h"
#include "device/node_calls.h"
#include "device/node_lock.h"
#include "device/port_scan.h"

namespace {

// Sent after every open; the generator needs it before it listens.
const unsigned char WAKE_UP[] = {0x00, 0x15, 0x16, 0x17, 0x18};

// Room for a serial/by-id entry name and its folder.
constexpr std::size_t NODE_NAME_ROOM = 512;

void configureLine(int fd) {
  termios settings{};
  ::tcgetattr(fd, &settings);
  ::cfsetispeed(&settings, B230400);
  ::cfsetospeed(&settings, B230400);
  settings.c_iflag &= ~static_cast<tcflag_t>(BRKINT | PARMRK | INPCK | INLCR | ICRNL | IXON |
                                             IXOFF | IXANY | IMAXBEL);
  settings.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  settings.c_cflag &= ~static_cast<tcflag_t>(CSIZE | CSTOPB | PARENB | CRTSCTS);
  settings.c_cflag |= CS8 | CREAD | CLOCAL;
  settings.c_lflag &= ~static_cast<tcflag_t>(ICANON | ISIG | ECHO | ECHOE);
  ::tcsetattr(fd, TCSANOW, &settings);
}

// A copy of the descriptor shares its lock, and keeps it when the
// descriptor itself is closed.
void keepLock(serDevice& device, int fd) {
  if (device.lockFd >= 0) nodecalls::closeNode(device.lockFd);
  device.lockFd = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
}

}  // namespace

void initDevice(serDevice& device) {
  releaseNodeLock(device);
  device = serDevice{};
}

void setErrorText(serDevice& device, const char* text) {
  std::snprintf(device.errorText, sizeof device.errorText, "%s", text);
}

void setSerialNumber(serDevice& device, const char* serial) {
  const bool fits = serial && std::strlen(serial) < sizeof device.serialNumber;
  std::snprintf(device.serialNumber, sizeof device.serialNumber, "%s", fits ? serial : "");
}

void holdNodeLock(serDevice& device) {
  if (device.isOpen == 0) return;
  if (device.lockFd >= 0 && nodelock::sameNode(device.lockFd, device.fd)) return;
  keepLock(device, device.fd);
}

void releaseNodeLock(serDevice& device) {
  if (device.lockFd >= 0) nodecalls::closeNode(device.lockFd);
  device.lockFd = -1;
}

const char* openFailureText(const serDevice& device, const char* commandText) {
  return device.inUse != 0 ? device.errorText : commandText;
}

void openPort(serDevice& device) {
  if (device.isOpen == 1) closePort(device);
  device.isOpen = 0;
  device.errorText[0] = '\0';
  device.lineGone = 0;
  device.inUse = 0;
  device.openFailed = 1;

  char name[NODE_NAME_ROOM] = {};
  if (findPort(device, name, sizeof name) != 0) {
    setErrorText(device, "Cannot open device file");
    return;
  }
  const std::string path = deviceFolder() + "/" + name;
  const int fd = nodecalls::openNode(path.c_str());
  if (fd < 0) {
    setErrorText(device, "Cannot open USB");
    return;
  }
  // The record's own monitored run holds the lock already; any other holder
  // keeps the node, and nothing at all is written to it.
  const bool ownLock = device.lockFd >= 0 && nodelock::sameNode(device.lockFd, fd);
  if (!ownLock && !nodelock::lock(fd)) {
    const std::string holder = nodelock::holder(fd);
    nodecalls::closeNode(fd);
    device.inUse = 1;
    setErrorText(device, holder.empty() ? IN_USE_TEXT
                                        : (std::string(IN_USE_TEXT) + " (" + holder + ")").c_str());
    return;
  }
  device.openFailed = 0;
  device.fd = fd;
  // Found again under another device while a run holds its lock: the
  // lock moves with it (the old one belongs to an adapter that is gone).
  if (!ownLock && device.lockFd >= 0) keepLock(device, fd);
  ::fcntl(fd, F_SETFL, 0);  // reads and writes block from here on
  configureLine(fd);
  device.isOpen = 1;
  writeBytes(device, WAKE_UP, sizeof WAKE_UP);
}

int closePort(serDevice& device) {
  if (device.isOpen == 1) {
    nodecalls::closeNode(device.fd);
    device.fd = -1;
    device.isOpen = 0;
  }
  return 1;
}
