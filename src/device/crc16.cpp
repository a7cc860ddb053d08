// CRC-16/XMODEM, computed byte by byte with a 256-entry table that is built
// from the polynomial at compile time.
#include "device/crc16.h"

#include <array>

namespace {

// Folds a buffer into a 16-bit checksum: each table entry holds what eight shift steps make of one
// top byte, so crc16 needs one lookup for each data byte.
constexpr std::uint16_t POLYNOMIAL = 0x1021;

constexpr std::array<std::uint16_t, 256> makeTable() {
  std::array<std::uint16_t, 256> table{};
  for (unsigned index = 0; index < 256; ++index) {
    std::uint16_t value = static_cast<std::uint16_t>(index << 8);
    for (int bit = 0; bit < 8; ++bit) {
      value = (value & 0x8000) ? static_cast<std::uint16_t>((value << 1) ^ POLYNOMIAL)
                               : static_cast<std::uint16_t>(value << 1);
    }
    table[index] = value;
  }
  return table;
}

constexpr std::array<std::uint16_t, 256> TABLE = makeTable();

}  // namespace

std::uint16_t crc16(const void* bytes, std::size_t count) {
  const auto* data = static_cast<const unsigned char*>(bytes);
  std::uint16_t crc = 0;
  for (std::size_t i = 0; i < count; ++i) {
    // From crc 0, a byte 0x01 picks entry 1, which is 0x1021, and that becomes the new crc. A
    // count of 0 returns 0.
    const unsigned index = ((crc >> 8) ^ data[i]) & 0xFF;
    crc = static_cast<std::uint16_t>(TABLE[index] ^ (crc << 8));
  }
  return crc;
}
