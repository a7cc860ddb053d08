// A first check of the Windows build under Wine: opens the generator at the
// address given (a COM port, tcp:// or rfc2217://), asks it for its device
// information three times and says what came back. Exit status 0 when every
// answer was a valid record. Built and run by scripts/windows-check.
#include <cstdio>

#include "device/exchange.h"
#include "device/ser_device.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: link_check ADDRESS\n");
    return 2;
  }
  serDevice device;
  initDevice(device);
  std::snprintf(device.address, sizeof device.address, "%s", argv[1]);
  openPort(device);
  if (!device.isOpen) {
    std::printf("%s: not opened: %s %s\n", argv[1], device.errorText, device.linkReason);
    return 1;
  }
  int good = 0;
  for (int i = 0; i < 3; ++i) {
    DeviceInfo info;
    if (queryInfo(device, info) == LinkResult::Ok && info.valid()) ++good;
  }
  closePort(device);
  std::printf("%s: %d of 3 device information records valid\n", argv[1], good);
  return good == 3 ? 0 : 1;
}
