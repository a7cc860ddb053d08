// Records the simulated generator sends, checked at their table offsets.
#include "sim/wire_records.h"

#include <gtest/gtest.h>

#include "pty_client.h"

namespace vornsim {
namespace {

using simtest::bigEndian;
using simtest::field;

TEST(Crc16, KnownValues) {
  // Without input the result is the start value, zero.
  EXPECT_EQ(crc16Xmodem(nullptr, 0), 0);
  const std::string check = "123456789";
  // The well-known check value of CRC-16/XMODEM for these nine digits.
  EXPECT_EQ(crc16Xmodem(reinterpret_cast<const uint8_t*>(check.data()), check.size()), 0x31C3);
  std::vector<uint8_t> all(1000);
  // 7 and 256 share no factor, so every byte value turns up within the first 256 bytes.
  for (size_t i = 0; i < all.size(); ++i) all[i] = static_cast<uint8_t>(i * 7);
  EXPECT_EQ(crc16Xmodem(all), simtest::crc16(all));  // table against bitwise
}

TEST(DeviceInfoReply, FieldsAtTheirOffsets) {
  Config c;
  // The multi-byte values differ from one another and from their own byte-swapped forms, so a
  // swapped field or a wrong byte order fails the checks below.
  c.modelCode = 0x01020304;
  c.magic = 0x19051966;
  c.firmwareSize = 0xA0B0C0D0;
  c.lastError = 0x1122;
  c.firmwareCrc = 0xBEEF;
  c.serialWord = 0x3344;
  c.flashErrors = 5;
  c.usbErrors = 6;
  c.biosVersion = 7;
  c.firmwareVersion = 17;
  // The two extra arguments are not part of the config; they are expected at offsets 28 and 30.
  auto r = deviceInfoReply(c, 0x0102, 0x0304);
  ASSERT_EQ(r.size(), 62u);
  EXPECT_EQ(bigEndian(r, 0, 4), 0x01020304u);
  EXPECT_EQ(bigEndian(r, 4, 4), 0x19051966u);
  EXPECT_EQ(bigEndian(r, 8, 4), 0xA0B0C0D0u);
  EXPECT_EQ(bigEndian(r, 12, 4), 0u);
  EXPECT_EQ(bigEndian(r, 16, 2), 0x1122u);
  EXPECT_EQ(bigEndian(r, 20, 2), 0xBEEFu);
  EXPECT_EQ(bigEndian(r, 26, 2), 0x3344u);
  EXPECT_EQ(bigEndian(r, 28, 2), 0x0102u);
  EXPECT_EQ(bigEndian(r, 30, 2), 0x0304u);
  EXPECT_EQ(r[32], 5);
  EXPECT_EQ(r[33], 6);
  EXPECT_EQ(r[34], 7);
  EXPECT_EQ(r[35], 17);
  // The rest of the 62-byte record must be zero, not left over from anything else.
  for (size_t i = 36; i < 62; ++i) EXPECT_EQ(r[i], 0) << i;
}

TEST(KeypadRecord, KeysAtTheirOffsets) {
  Config c;
  c.keypadError = 0xFFFFFFFF;
  // The record is laid out by column, not by key: after the 4-byte error come 16 two-byte values
  // at 4, 16 more at 36, then 16 single bytes at 68 and 16 at 84, which makes 100. Setting the
  // first and the last key pins both ends of each column.
  c.keys[0] = KeypadKey{120, 100, 9, 0xFF};
  c.keys[15] = KeypadKey{0xABCD, 0x1234, 200, 0x17};
  auto r = keypadRecord(c);
  ASSERT_EQ(r.size(), 100u);
  EXPECT_EQ(bigEndian(r, 0, 4), 0xFFFFFFFFu);
  EXPECT_EQ(bigEndian(r, 4, 2), 120u);
  EXPECT_EQ(bigEndian(r, 36, 2), 100u);
  EXPECT_EQ(r[68], 9);
  EXPECT_EQ(r[84], 0xFF);
  // Key 15 lies 15 * 2 = 30 bytes into a two-byte column, so at 34 here and at 66 in the next.
  EXPECT_EQ(bigEndian(r, 4 + 30, 2), 0xABCDu);
  EXPECT_EQ(bigEndian(r, 36 + 30, 2), 0x1234u);
  EXPECT_EQ(r[68 + 15], 200);
  EXPECT_EQ(r[84 + 15], 0x17);
}

TEST(StatusReply, ShortAndLongForms) {
  RunStatus s;
  s.totalTime = 3725;
  s.remainingTime = 0x01020304;
  s.line = 0x0102;
  s.flags = kStateGrs | kStateFastFreq;
  s.a = ChannelOutput{true, 7.83, 50.0};
  s.b = ChannelOutput{true, 1000.0, 100.0};
  s.c = ChannelOutput{true, 99999999.5, 50.0};  // too long for its field: cut, NUL kept
  s.d = ChannelOutput{true, 20.0, 50.0};
  s.e = ChannelOutput{true, 30.5, 50.0};
  s.f = ChannelOutput{true, 1000000.0, 50.0};

  auto shortForm = statusReply(s, StatusForm::Short);
  ASSERT_EQ(shortForm.size(), 62u);
  EXPECT_EQ(bigEndian(shortForm, 0, 4), 3725u);
  EXPECT_EQ(bigEndian(shortForm, 4, 4), 0x01020304u);
  EXPECT_EQ(bigEndian(shortForm, 8, 2), 0x0102u);
  // The rows are not in letter order on the wire: c is at 10, ahead of a at 24 and b at 36.
  EXPECT_EQ(field(shortForm, 24, 12), "7.830");
  EXPECT_EQ(field(shortForm, 36, 12), "1000.000");
  // With three decimals the text would be 99999999.500, twelve characters. The field has twelve
  // bytes including the NUL, so the last digit is dropped and offset 21 stays zero.
  EXPECT_EQ(field(shortForm, 10, 12), "99999999.50");
  EXPECT_EQ(shortForm[21], 0);
  EXPECT_EQ(std::string(shortForm.begin() + 48, shortForm.begin() + 52), "50.0");
  // These fields are four bytes wide with no NUL, so 100.0 loses its last digit and the
  // neighbouring field starts right after it.
  EXPECT_EQ(std::string(shortForm.begin() + 52, shortForm.begin() + 56), "100.");
  EXPECT_EQ(shortForm[56], 0x60);
  EXPECT_EQ(bigEndian(shortForm, 58, 2), 0u);  // no marker without the extended fields

  auto longForm = statusReply(s, StatusForm::Long);
  ASSERT_EQ(longForm.size(), 92u);
  // All forms share the first 58 bytes; they differ from the marker at 58 onwards.
  EXPECT_TRUE(std::equal(shortForm.begin(), shortForm.begin() + 58, longForm.begin()));
  EXPECT_EQ(bigEndian(longForm, 58, 2), 1382u);
  // Row F travels as a 32-bit number, unlike D and E, which are text in 13-byte fields.
  EXPECT_EQ(bigEndian(longForm, 60, 4), 1099511628u);
  EXPECT_EQ(field(longForm, 64, 13), "20.000");
  EXPECT_EQ(field(longForm, 77, 13), "30.500");
  EXPECT_EQ(longForm[90], 32);

  // The marker alone, in the short form: rows D to F are not there.
  auto markedShort = statusReply(s, StatusForm::ShortWithMarker);
  ASSERT_EQ(markedShort.size(), 62u);
  EXPECT_TRUE(std::equal(shortForm.begin(), shortForm.begin() + 58, markedShort.begin()));
  EXPECT_EQ(bigEndian(markedShort, 58, 2), 1382u);
  // In the long form row F's number would start here; the short form ends after these two bytes,
  // and they stay zero.
  EXPECT_EQ(bigEndian(markedShort, 60, 2), 0u);
}

TEST(StatusReply, RowsWithoutFrequencyAreEmpty) {
  RunStatus s;  // stopped, nothing on
  auto r = statusReply(s, StatusForm::Long);
  EXPECT_EQ(r[56], kStateStopped);
  // A row that is off leaves its text fields as zero bytes, not as the text of a zero such as
  // "0.000".
  for (size_t i = 10; i < 56; ++i) EXPECT_EQ(r[i], 0) << i;
  EXPECT_EQ(bigEndian(r, 60, 4), 0u);
  EXPECT_EQ(r[90], 0);
}

TEST(SyntaxErrorRecord, TextFromOffsetZero) {
  auto r = syntaxErrorRecord("unknown word 'foo'");
  ASSERT_EQ(r.size(), 62u);
  EXPECT_EQ(field(r, 0, 62), "unknown word 'foo'");
  auto longText = syntaxErrorRecord(std::string(100, 'x'));
  // Checked directly because field() also stops at its size limit and would not show a missing
  // NUL. Of the 100 characters at most 61 can fit.
  EXPECT_EQ(longText[61], 0);  // always NUL-terminated
}

}  // namespace
}  // namespace vornsim
