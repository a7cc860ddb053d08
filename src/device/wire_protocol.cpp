// The repeated-byte commands and the little-endian numbers of the frames.
#include "device/wire_protocol.h"

#include <cstring>
#include <vector>

#include "device/exchange.h"

LinkResult writeRepeated(serDevice& device, unsigned char code, std::size_t count) {
  const std::vector<unsigned char> bytes(count, code);
  return writeBytes(device, bytes.data(), bytes.size());
}

LinkResult sendStopSequence(serDevice& device, std::size_t count) {
  return writeRepeated(device, STOP_BYTE, count);
}

// Shifting takes byte i by value, so the machine's own byte order does not matter; the cast keeps
// the low eight bits: 0x00000124 is stored as 24 01 00 00.
void putLittleEndian32(unsigned char* at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<unsigned char>(value >> (8 * i));
}
