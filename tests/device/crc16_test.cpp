// CRC-16/XMODEM against published check values.
#include "device/crc16.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(Crc16, KnownValues) {
  struct Case {
    std::string input;
    std::uint16_t crc;
  };
  const Case cases[] = {
      {"", 0x0000},     {"123456789", 0x31C3},
      {"A", 0x58E5},    {std::string(1, '\0'), 0x0000},
      {"\xFF", 0x1EF0}, {"The quick brown fox jumps over the lazy dog", 0xF0C8},
  };
  for (const Case& c : cases)
    EXPECT_EQ(crc16(c.input.data(), c.input.size()), c.crc) << '"' << c.input << '"';
}

TEST(Crc16, AppendingTheCrcBigEndianGivesZero) {
  // The property a receiver checks with: running the checksum over the data
  // followed by its own CRC (high byte first) ends at zero.
  std::vector<unsigned char> data(1000);
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<unsigned char>(i * 7 + 3);
  const std::uint16_t crc = crc16(data.data(), data.size());
  data.push_back(static_cast<unsigned char>(crc >> 8));
  data.push_back(static_cast<unsigned char>(crc & 0xFF));
  EXPECT_EQ(crc16(data.data(), data.size()), 0);
}
