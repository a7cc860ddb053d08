// The connection record and the operations on the generator's device node:
// opening and configuring it as a raw 230400 bit/s line, the wake-up
// sequence, closing it, and the chosen serial number.
#include "device/ser_device.h"

#include <fcntl.h>
#include <termios.h>

#include <cstdio>
#include <string>

#include "device/exchange.h"
#include "device/node_calls.h"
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

}  // namespace

void initDevice(serDevice& device) { device = serDevice{}; }

void setErrorText(serDevice& device, const char* text) {
  std::snprintf(device.errorText, sizeof device.errorText, "%s", text);
}

void setSerialNumber(serDevice& device, const char* serial) {
  std::snprintf(device.serialNumber, sizeof device.serialNumber, "%s", serial ? serial : "");
}

void openPort(serDevice& device) {
  if (device.isOpen == 1) closePort(device);
  device.isOpen = 0;
  device.errorText[0] = '\0';
  device.lineGone = 0;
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
  device.openFailed = 0;
  device.fd = fd;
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
