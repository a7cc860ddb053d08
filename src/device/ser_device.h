// The connection record of the generator's serial line and the operations on
// its device node: finding it, opening and configuring it, closing it.
// No toolkit code here.
#pragma once

#include <cstddef>

struct serDevice {
  int fd = -1;              // descriptor of the open node; meaningful only while isOpen is 1
  int isOpen = 0;           // 1 from a successful openPort until closePort
  char errorText[100] = {}; // text of the last failure of the device link
  unsigned char statusByte = 0;
  char serialNumber[32] = {};  // USB serial number of the chosen generator
  // How long one readBytes waits for the next byte before it gives up with a
  // short read, in milliseconds (monotonic clock, no CPU spent while waiting).
  int readTimeoutMs = 500;
};

// Leaves the record closed with empty texts (the state of a new record).
void initDevice(serDevice& device);

// Scans the device folder ("/dev", or $VORN_DEVICE_DIR) for the generator's node
// and copies its entry name into dest (room for at least 25 bytes; a longer name
// needs room for its full length plus the terminating zero, see findPort's notes).
// Returns 0 when found, 1 when not.
int findPort(serDevice& device, char* dest, std::size_t destSize = 25);

// Opens and configures the node (230400 bit/s raw) and sends the wake-up sequence.
// Outcome in device.isOpen and device.errorText.
void openPort(serDevice& device);

// Closes the node when open. Returns 1 in every case.
int closePort(serDevice& device);

// Copies the serial number (at most 32 bytes) into device.serialNumber.
void setSerialNumber(serDevice& device, const char* serial);
