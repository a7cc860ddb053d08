// The simulated generator's own view of the wire: CRC-16/XMODEM, byte order
// helpers, the command codes it answers and the records it sends, each laid
// out at the offsets of the protocol tables.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "sim/generator.h"
#include "sim/program_run.h"

namespace vornsim {

namespace cmd {
constexpr uint8_t kPoll = 0x01;
constexpr uint8_t kStop = 0x02;
constexpr uint8_t kSyntaxError = 0x03;
constexpr uint8_t kPause = 0x04;
constexpr uint8_t kDeviceInfo = 0x05;
constexpr uint8_t kHold = 0x06;
constexpr uint8_t kSkip = 0x07;
constexpr uint8_t kAttention = 0x08;
constexpr uint8_t kStartMonitored = 0x0B;
constexpr uint8_t kDeleteAutorun = 0x0C;
constexpr uint8_t kProgramBlock = 0x0D;
constexpr uint8_t kStoreName = 0x0E;
constexpr uint8_t kKeypad = 0x0F;
constexpr uint8_t kStartStandAlone = 0x10;
constexpr uint8_t kUpdateFileSystem = 0x11;
constexpr uint8_t kFirmwareFrame = 0x55;
}  // namespace cmd

constexpr uint8_t kAttentionReply = 0x4C;
constexpr uint8_t kAccepted = 0x4B;
constexpr uint8_t kRefused = 0x6B;

constexpr size_t kDeviceInfoReplySize = 62;
constexpr size_t kKeypadRecordSize = 100;
constexpr size_t kShortStatusSize = 62;
constexpr size_t kLongStatusSize = 92;
constexpr size_t kSyntaxErrorRecordSize = 62;
constexpr size_t kStoreNameRecordSize = 62;
constexpr size_t kFrameHeaderSize = 9;
constexpr uint16_t kExtendedMarker = 1382;

uint16_t crc16Xmodem(const uint8_t* data, size_t count);
inline uint16_t crc16Xmodem(const std::vector<uint8_t>& data) {
  return crc16Xmodem(data.data(), data.size());
}

void putBigEndian(std::vector<uint8_t>& record, size_t offset, uint32_t value, size_t bytes);
uint32_t getBigEndian(const std::vector<uint8_t>& record, size_t offset, size_t bytes);
uint32_t getLittleEndian32(const uint8_t* bytes);
// Copies at most fieldSize bytes of text; the rest of the field stays zero.
void putText(std::vector<uint8_t>& record, size_t offset, size_t fieldSize,
             const std::string& text);

std::vector<uint8_t> deviceInfoReply(const Config& config, uint16_t numFiles, uint16_t freePages);
std::vector<uint8_t> keypadRecord(const Config& config);
// The status reply's form: 62 bytes, 62 with the marker at 58, or 92 bytes.
enum class StatusForm { Short, ShortWithMarker, Long };
StatusForm statusForm(const Config& config);  // by firmware version and markerInShortReply
std::vector<uint8_t> statusReply(const RunStatus& status, StatusForm form);
std::vector<uint8_t> syntaxErrorRecord(const std::string& text);

// Texts of the status reply.
std::string frequencyText(const ChannelOutput& row);  // "%.3f", empty when off
std::string dutyText(const ChannelOutput& row);       // "%.1f" cut to 4 characters, empty when off

}  // namespace vornsim
