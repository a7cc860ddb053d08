// Decoding of the status record and the texts of row F.
#include "run/status_reply.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

TEST(StatusReply, FieldsAreBigEndianAndTextsStayInTheirFields) {
  std::vector<unsigned char> r(92, 0);
  r[0] = 0x00, r[1] = 0x00, r[2] = 0x0E, r[3] = 0x8D;  // 3725
  r[4] = 0x01, r[5] = 0x02, r[6] = 0x03, r[7] = 0x04;
  r[8] = 0xFF, r[9] = 0xFE;
  std::memcpy(&r[10], "123456789012", 12);  // freqC fills its field: no NUL
  r[22] = 'X';                              // reserved, not part of freqC
  std::memcpy(&r[24], "1000.000", 8);
  std::memcpy(&r[48], "50.0", 4);
  std::memcpy(&r[52], "25.0", 4);
  r[56] = 0x21;
  r[58] = 0x05, r[59] = 0x66;
  r[60] = 0x41, r[61] = 0x89, r[62] = 0x37, r[63] = 0x4C;  // 1099511628
  std::memcpy(&r[64], "1234567890123", 13);
  r[90] = 32;
  const StatusReply reply(r.data(), r.size());
  EXPECT_EQ(reply.totalTime(), 3725u);
  EXPECT_EQ(reply.remainingTime(), 0x01020304u);
  EXPECT_EQ(reply.lineNumber(), 65534);
  EXPECT_EQ(reply.freqC(), "123456789012");
  EXPECT_EQ(reply.freqA(), "1000.000");
  EXPECT_EQ(reply.freqB(), "");
  EXPECT_EQ(reply.dutyA(), "50.0");
  EXPECT_EQ(reply.dutyB(), "25.0");
  EXPECT_EQ(reply.stateFlags(), 0x21);
  EXPECT_TRUE(reply.hasExtendedFields());
  EXPECT_EQ(reply.freqD(), "1234567890123");
  EXPECT_EQ(reply.freqFRaw(), 1099511628u);
  EXPECT_EQ(reply.dutyFRaw(), 32);
  // A short record has no extended fields, whatever its marker says.
  EXPECT_FALSE(StatusReply(r.data(), 62).hasExtendedFields());
  r[59] = 0x67;
  EXPECT_FALSE(StatusReply(r.data(), 92).hasExtendedFields());
}

TEST(StatusReply, RowFTexts) {
  EXPECT_EQ(rowFFrequencyText(1099511628u), "1000000.000");
  EXPECT_EQ(rowFFrequencyText(1099512u), "1000.000");
  EXPECT_EQ(rowFFrequencyText(0), "");
  EXPECT_EQ(rowFDutyText(32), "50.0");
  EXPECT_EQ(rowFDutyText(64), "100.0");
  EXPECT_EQ(rowFDutyText(1), "1.6");
  EXPECT_EQ(rowFDutyText(0), "");
}

}  // namespace
