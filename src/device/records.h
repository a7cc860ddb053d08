// The fixed records the generator sends in answer to the two queries.
// Multi-byte fields are big-endian on the wire; they are kept here as raw
// bytes and decoded where they are shown.
#pragma once

#include <cstddef>

constexpr std::size_t DEVICE_INFO_SIZE = 36;    // first 36 bytes of the 62-byte answer to 0x05
constexpr std::size_t INFO_REPLY_SIZE = 62;
constexpr std::size_t KEYPAD_STATUS_SIZE = 100; // answer to 0x0F

struct DeviceInfo {
  unsigned char bytes[DEVICE_INFO_SIZE] = {};
  unsigned char firmwareVersion() const { return bytes[35]; }
};

struct KeypadStatus {
  unsigned char bytes[KEYPAD_STATUS_SIZE] = {};
};
