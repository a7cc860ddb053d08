// The device information and key pad records: decoded big-endian, field by
// field, from records the simulated generator lays out with its own code,
// and the texts shown for them.
#include "maintenance/device_records.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "sim/wire_records.h"

namespace {

// Lays the simulator's reply into the record byte for byte, with no decoding here, so the tests
// exercise decodeDeviceInfo on wire order. memcpy checks no length: the reply must hold at least
// DEVICE_INFO_SIZE bytes.
DeviceInfo infoRecord(const vornsim::Config& config, uint16_t numFiles, uint16_t freePages) {
  const std::vector<uint8_t> reply = vornsim::deviceInfoReply(config, numFiles, freePages);
  DeviceInfo record;
  std::memcpy(record.bytes, reply.data(), DEVICE_INFO_SIZE);
  return record;
}

KeypadStatus keypadStatus(const vornsim::Config& config) {
  const std::vector<uint8_t> bytes = vornsim::keypadRecord(config);
  KeypadStatus record;
  std::memcpy(record.bytes, bytes.data(), KEYPAD_STATUS_SIZE);
  return record;
}

// Every field with bytes that differ, so that a swapped or shifted field shows.
vornsim::Config distinctInfo() {
  vornsim::Config config;
  config.modelCode = 4;
  // Four different bytes: read in the right order they give 16909060, the size the long form must
  // show.
  config.firmwareSize = 0x01020304;
  config.lastError = 0x0102;
  config.firmwareCrc = 0xBEEF;
  config.serialWord = 0x1234;
  config.flashErrors = 7;
  config.usbErrors = 9;
  config.biosVersion = 3;
  config.firmwareVersion = 18;
  return config;
}

// getline drops the newline that ends a row, so a text ending in one gives no extra empty row.
std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

TEST(DeviceRecords, LongFormShowsEveryFieldInItsPlace) {
  // 0x0203 and 0x0405 must come out as 515 and 1029; with their bytes swapped they would be 770
  // and 1284.
  DeviceInfo record = infoRecord(distinctInfo(), 0x0203, 0x0405);
  // The bytes that are not interpreted change nothing.
  for (std::size_t at : {12, 13, 14, 15, 18, 19, 22, 23, 24, 25}) record.bytes[at] = 0xA5;
  EXPECT_EQ(deviceInfoText(decodeDeviceInfo(record)),
            "Model:  Pask\nFirmware Ver: 18\nBIOS Ver:3\nLast error:  258\nFlash errors: 7\n"
            "USB errors: 9\nMagic number: 19051966\nSerial: 1234\nFirmware CRC: beef\n"
            "Firmware size: 16909060\nNum files: 515\nFree pages: 1029");
}

TEST(DeviceRecords, ShortFormAndItsInvalidLineWhenTheMagicNumberDiffers) {
  // Zero shows that the number is padded to eight hex digits, 0x66190519 is the right number with
  // its bytes reversed, and 0x19051967 differs from it in the lowest bit alone.
  const struct {
    std::uint32_t magic;
    const char* shown;
  } cases[] = {{0u, "00000000"}, {0x66190519u, "66190519"}, {0x19051967u, "19051967"}};
  for (const auto& c : cases) {
    vornsim::Config config = distinctInfo();
    config.magic = c.magic;
    const DeviceInfo record = infoRecord(config, 1, 2);
    EXPECT_FALSE(record.valid());
    EXPECT_EQ(deviceInfoText(decodeDeviceInfo(record)),
              std::string("Model:  Pask\nLast error:  258\n\nNot a valid device information "
                          "record: its magic number is ") +
                  c.shown + ", not 19051966.")
        << c.shown;
  }
  // The same settings with the default magic number are valid, so the magic number alone made the
  // records above fail.
  EXPECT_TRUE(infoRecord(distinctInfo(), 1, 2).valid());
}

TEST(DeviceRecords, ModelTable) {
  // The last codes set bytes other than the lowest: cut to its low byte, 0x100 would pass for 0,
  // and 0x01000000 read in reverse order would pass for 1.
  const struct {
    uint32_t code;
    const char* name;
  } cases[] = {{0, "Kesh"},
               {1, "Lume"},
               {2, "Drin"},
               {3, "Tiro"},
               {4, "Pask"},
               {5, "Unknown"},
               {0x100, "Unknown"},
               {0x01000000, "Unknown"},
               {0xFFFFFFFF, "Unknown"}};
  for (const auto& c : cases) {
    vornsim::Config config;
    config.modelCode = c.code;
    const std::string text = deviceInfoText(decodeDeviceInfo(infoRecord(config, 0, 0)));
    EXPECT_EQ(lines(text).at(0), std::string("Model:  ") + c.name) << c.code;
  }
}

TEST(DeviceRecords, KeypadTableRowPerKey) {
  vornsim::Config config;
  // Masked with fff8f8fc, 12345678 becomes 12305078, the same word in every key's row.
  config.keypadError = 0x12345678;
  config.keys = vornsim::Config::defaultKeys();
  config.keys[0] = {120, 100, 9, 0x01};            // reference below signal
  // The delta is reference minus signal, 65535 - 258 = 65277, which a signed 16-bit value could
  // not hold. Status 0x12 is shown in hex, 0xFE as decimal 254.
  config.keys[15] = {0x0102, 0xFFFF, 0xFE, 0x12};  // two-byte values
  const std::string text = keypadStatusText(decodeKeypadStatus(keypadStatus(config)));
  const std::vector<std::string> rows = lines(text);
  // A heading, a rule and 16 keys. The assertion ends the test before a missing row could be
  // indexed.
  ASSERT_EQ(rows.size(), 18u);
  EXPECT_EQ(rows[0], "Key\tError\t\tStatus\tSignal\tReference\tDelta\tNDI");
  EXPECT_EQ(rows[1], std::string(70, '-'));
  EXPECT_EQ(rows[2], "0\t12305078\t\t1\t120\t100\t\t-20\t9");
  EXPECT_EQ(rows[3], "1\t12305078\t\t1\t510\t530\t\t20\t1");
  EXPECT_EQ(rows[17], "15\t12305078\t\t12\t258\t65535\t\t65277\t254");
  // Checked on the text itself, since lines() hides whether the last row is ended.
  EXPECT_EQ(text.back(), '\n');
}

TEST(DeviceRecords, KeypadMasksErrorWordAndStatusBits) {
  vornsim::Config config;
  // With every bit set, the output is the mask itself: fff8f8fc for the error word and hex 17 for
  // the status, whose bits 3, 5, 6 and 7 are dropped.
  config.keypadError = 0xFFFFFFFF;
  for (vornsim::KeypadKey& key : config.keys) key.status = 0xFF;
  const std::vector<std::string> rows =
      lines(keypadStatusText(decodeKeypadStatus(keypadStatus(config))));
  ASSERT_EQ(rows.size(), 18u);
  for (int k = 0; k < 16; ++k) {
    // The closing tab ends the status column, so a longer status starting with 17 would not match.
    const std::string prefix = std::to_string(k) + "\tfff8f8fc\t\t17\t";
    EXPECT_EQ(rows[2 + k].substr(0, prefix.size()), prefix);
  }
}

}  // namespace
