// The fixed records the generator sends in answer to the two queries.
// Multi-byte fields are big-endian on the wire; they are kept here as raw
// bytes and decoded where they are shown.
#pragma once

#include <cstddef>
#include <cstdint>

#include "device/wire_protocol.h"

// Every device information record of the generator carries it at offset 4.
constexpr std::uint32_t DEVICE_INFO_MAGIC = 0x19051966;

struct DeviceInfo {
  unsigned char bytes[DEVICE_INFO_SIZE] = {};
  unsigned char firmwareVersion() const { return bytes[35]; }
  std::uint32_t magicNumber() const {
    return std::uint32_t{bytes[4]} << 24 | std::uint32_t{bytes[5]} << 16 |
           std::uint32_t{bytes[6]} << 8 | bytes[7];
  }
  // A record with another magic number is not the generator's answer (a
  // garbled line, another device): none of its fields can be trusted.
  bool valid() const { return magicNumber() == DEVICE_INFO_MAGIC; }
};

struct KeypadStatus {
  unsigned char bytes[KEYPAD_STATUS_SIZE] = {};
};
