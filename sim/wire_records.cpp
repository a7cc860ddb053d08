// Records the simulated generator sends, built byte by byte at the offsets of
// the protocol tables (big-endian numbers), and its own CRC-16/XMODEM.
#include "sim/wire_records.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

namespace vornsim {

namespace {
// Entry i is what the CRC register holds after byte i has passed through it from zero, high bit
// first.
std::array<uint16_t, 256> makeCrcTable() {
  std::array<uint16_t, 256> table{};
  for (unsigned i = 0; i < 256; ++i) {
    uint16_t value = static_cast<uint16_t>(i << 8);
    for (int bit = 0; bit < 8; ++bit) {
      // A set top bit is shifted out and folds the polynomial in. For i = 1, seven shifts take
      // 0x0100 to 0x8000, and the eighth leaves 0x1021.
      value = static_cast<uint16_t>((value & 0x8000) ? (value << 1) ^ 0x1021 : value << 1);
    }
    table[i] = value;
  }
  return table;
}

// Output longer than 63 characters is cut by snprintf, never written past the buffer.
std::string formatFixed(double value, int decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

uint32_t clampToUint32(double value) {
  // Written as a negated test so that NaN gives 0 too, as zero and negative values do.
  if (!(value > 0.0)) return 0;
  if (value >= 4294967295.0) return 0xFFFFFFFFu;
  return static_cast<uint32_t>(std::lround(value));
}
}  // namespace

// The register starts at 0 and has no final inversion, so an empty input gives 0. The table is
// built once, on the first call.
uint16_t crc16Xmodem(const uint8_t* data, size_t count) {
  static const std::array<uint16_t, 256> table = makeCrcTable();
  uint16_t crc = 0;
  for (size_t i = 0; i < count; ++i) {
    crc = static_cast<uint16_t>(table[((crc >> 8) ^ data[i]) & 0xFF] ^ (crc << 8));
  }
  return crc;
}

// With fewer than 4 bytes the high part of value is dropped: 0x1234 in 2 bytes is stored as 0x12,
// 0x34. More than 4 would shift past the width of value. An offset beyond the record throws from
// at().
void putBigEndian(std::vector<uint8_t>& record, size_t offset, uint32_t value, size_t bytes) {
  for (size_t i = 0; i < bytes; ++i) {
    record.at(offset + i) = static_cast<uint8_t>(value >> (8 * (bytes - 1 - i)));
  }
}

uint32_t getBigEndian(const std::vector<uint8_t>& record, size_t offset, size_t bytes) {
  uint32_t value = 0;
  for (size_t i = 0; i < bytes; ++i) value = value << 8 | record.at(offset + i);
  return value;
}

uint32_t getLittleEndian32(const uint8_t* bytes) {
  // Each byte is widened before its shift; as a plain int, a top byte of 0x80 or more would
  // overflow at << 24.
  return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 |
         uint32_t(bytes[3]) << 24;
}

// Writes neither a terminator nor padding, so the record must arrive zeroed. Unlike putBigEndian
// it checks no bounds: the copied text must fit behind offset.
void putText(std::vector<uint8_t>& record, size_t offset, size_t fieldSize,
             const std::string& text) {
  size_t n = std::min(fieldSize, text.size());
  std::copy(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(n),
            record.begin() + static_cast<std::ptrdiff_t>(offset));
}

std::vector<uint8_t> deviceInfoReply(const Config& config, uint16_t numFiles, uint16_t freePages) {
  // The first 36 bytes are the device information record; the rest of the
  // 62-byte reply is zero.
  std::vector<uint8_t> r(kDeviceInfoReplySize, 0);
  // Bytes 12 to 15, 18 to 19 and 22 to 25 are not written and stay zero.
  putBigEndian(r, 0, config.modelCode, 4);
  putBigEndian(r, 4, config.magic, 4);
  putBigEndian(r, 8, config.firmwareSize, 4);
  putBigEndian(r, 16, config.lastError, 2);
  putBigEndian(r, 20, config.firmwareCrc, 2);
  putBigEndian(r, 26, config.serialWord, 2);
  putBigEndian(r, 28, numFiles, 2);
  putBigEndian(r, 30, freePages, 2);
  r[32] = config.flashErrors;
  r[33] = config.usbErrors;
  r[34] = config.biosVersion;
  r[35] = config.firmwareVersion;
  return r;
}

std::vector<uint8_t> keypadRecord(const Config& config) {
  std::vector<uint8_t> r(kKeypadRecordSize, 0);
  putBigEndian(r, 0, config.keypadError, 4);
  // The record holds four arrays in turn, not one block per key: key 1 has its signal at 6,
  // reference at 38, ndi at 69 and status at 85. Keys past the sixteenth are ignored, and absent
  // ones stay zero.
  for (size_t k = 0; k < 16 && k < config.keys.size(); ++k) {
    const KeypadKey& key = config.keys[k];
    putBigEndian(r, 4 + 2 * k, key.signal, 2);
    putBigEndian(r, 36 + 2 * k, key.reference, 2);
    r[68 + k] = key.ndi;
    r[84 + k] = key.status;
  }
  return r;
}

std::string frequencyText(const ChannelOutput& row) {
  return row.on ? formatFixed(row.hz, 3) : std::string();
}

std::string dutyText(const ChannelOutput& row) {
  // 50 gives "50.0", while 100 gives "100.0" and is cut to "100.".
  return row.on ? formatFixed(row.duty, 1).substr(0, 4) : std::string();
}

StatusForm statusForm(const Config& config) {
  // From firmware 18 on, markerInShortReply has no effect.
  if (config.firmwareVersion >= 18) return StatusForm::Long;
  return config.markerInShortReply ? StatusForm::ShortWithMarker : StatusForm::Short;
}

std::vector<uint8_t> statusReply(const RunStatus& s, StatusForm form) {
  bool extended = form == StatusForm::Long;
  std::vector<uint8_t> r(extended ? kLongStatusSize : kShortStatusSize, 0);
  putBigEndian(r, 0, s.totalTime, 4);
  putBigEndian(r, 4, s.remainingTime, 4);
  putBigEndian(r, 8, s.line, 2);
  // Text fields keep their last byte zero so that they end in NUL; the duty
  // fields need no NUL.
  putText(r, 10, 11, frequencyText(s.c));
  putText(r, 24, 11, frequencyText(s.a));
  putText(r, 36, 11, frequencyText(s.b));
  putText(r, 48, 4, dutyText(s.a));
  putText(r, 52, 4, dutyText(s.b));
  r[56] = s.flags;
  // Some generators with the short form send the marker all the same; the
  // fields it announces are not there (offsets 60 and 61 stay zero).
  if (form != StatusForm::Short) putBigEndian(r, 58, kExtendedMarker, 2);
  if (extended) {
    if (s.f.on) {
      // 1000 Hz becomes 1099512 after rounding; from about 3.9 MHz the field stays at its maximum.
      putBigEndian(r, 60, clampToUint32(s.f.hz * 1099.511627776), 4);
      // A duty of 50 is sent as 32. The limit of 255 keeps a large value from wrapping in the
      // single byte. When this output is off, both numbers stay zero.
      r[90] = static_cast<uint8_t>(std::min<uint32_t>(255, clampToUint32(s.f.duty * 0.64)));
    }
    putText(r, 64, 12, frequencyText(s.d));
    putText(r, 77, 12, frequencyText(s.e));
  }
  return r;
}

std::vector<uint8_t> syntaxErrorRecord(const std::string& text) {
  std::vector<uint8_t> r(kSyntaxErrorRecordSize, 0);
  // At most 61 characters are copied, so the last byte remains a NUL.
  putText(r, 0, kSyntaxErrorRecordSize - 1, text);
  return r;
}

}  // namespace vornsim
