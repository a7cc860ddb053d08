// What a reply says: the generator's status record (answer to the poll byte
// 0x01) and its syntax-error record (answer to 0x03), decoded field by field
// (numbers are big-endian, texts single-byte and read within their fields
// only), and the texts they show as: the running status, the values of the
// channel rows, the message of a syntax-error record. Every byte the
// generator sends reaches these texts through this one path, which needs no
// line. No toolkit code here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "device/wire_protocol.h"

constexpr std::uint16_t EXTENDED_MARKER = 1382;

// State bits of the status record.
constexpr std::uint8_t STATE_STOPPED = 0x01;
constexpr std::uint8_t STATE_SYNTAX_ERROR = 0x02;
constexpr std::uint8_t STATE_PAUSED = 0x04;
constexpr std::uint8_t STATE_HOLD = 0x08;
constexpr std::uint8_t STATE_PROG_PAUSE = 0x10;
constexpr std::uint8_t STATE_GRS = 0x20;
constexpr std::uint8_t STATE_FAST_FREQ = 0x40;
// Bits that stop the value display for a cycle.
constexpr std::uint8_t STATE_NO_VALUES = 0x1F;

// Offsets and sizes of the fields.
namespace statusfield {
constexpr std::size_t TOTAL_TIME = 0, REMAINING_TIME = 4, LINE_NUMBER = 8;
constexpr std::size_t FREQ_C = 10, FREQ_A = 24, FREQ_B = 36, FREQ_SIZE = 12;
constexpr std::size_t DUTY_A = 48, DUTY_B = 52, DUTY_SIZE = 4;
constexpr std::size_t STATE_FLAGS = 56, EXT_MARKER = 58;
constexpr std::size_t FREQ_F_RAW = 60, FREQ_D = 64, FREQ_E = 77, FREQ_DE_SIZE = 13;
constexpr std::size_t DUTY_F_RAW = 90;
}  // namespace statusfield

// A view of one received record of length 62 or 92.
class StatusReply {
 public:
  StatusReply(const unsigned char* bytes, std::size_t length) : bytes_(bytes), length_(length) {}

  std::uint32_t totalTime() const { return number(statusfield::TOTAL_TIME, 4); }
  std::uint32_t remainingTime() const { return number(statusfield::REMAINING_TIME, 4); }
  std::uint16_t lineNumber() const {
    return static_cast<std::uint16_t>(number(statusfield::LINE_NUMBER, 2));
  }
  std::uint8_t stateFlags() const { return bytes_[statusfield::STATE_FLAGS]; }
  std::string freqA() const { return text(statusfield::FREQ_A, statusfield::FREQ_SIZE); }
  std::string freqB() const { return text(statusfield::FREQ_B, statusfield::FREQ_SIZE); }
  std::string freqC() const { return text(statusfield::FREQ_C, statusfield::FREQ_SIZE); }
  std::string dutyA() const { return text(statusfield::DUTY_A, statusfield::DUTY_SIZE); }
  std::string dutyB() const { return text(statusfield::DUTY_B, statusfield::DUTY_SIZE); }

  // The extended fields are there only in the long record with its marker; a
  // short record that happens to carry the marker has none of them.
  bool hasExtendedFields() const {
    return length_ >= STATUS_REPLY_LONG && number(statusfield::EXT_MARKER, 2) == EXTENDED_MARKER;
  }
  std::string freqD() const { return text(statusfield::FREQ_D, statusfield::FREQ_DE_SIZE); }
  std::string freqE() const { return text(statusfield::FREQ_E, statusfield::FREQ_DE_SIZE); }
  std::uint32_t freqFRaw() const { return number(statusfield::FREQ_F_RAW, 4); }
  std::uint8_t dutyFRaw() const { return bytes_[statusfield::DUTY_F_RAW]; }

  const unsigned char* bytes() const { return bytes_; }

 private:
  std::uint32_t number(std::size_t offset, std::size_t size) const;
  std::string text(std::size_t offset, std::size_t size) const;

  const unsigned char* bytes_;
  std::size_t length_;
};

// A text field: its bytes up to the first NUL or the field's end.
std::string fieldText(const unsigned char* field, std::size_t size);

// Row F's values as shown: hertz with three decimals and percent with one;
// a raw value of 0 shows as an empty text.
std::string rowFFrequencyText(std::uint32_t raw);
std::string rowFDutyText(std::uint8_t raw);

// A text as the generator sent it (single-byte), made fit to be shown: bytes
// of printable ASCII and of Latin-1 from 0xA0 up stay as they are; control
// bytes (0x01 to 0x1F, 0x7F) and those from 0x80 to 0x9F, which Latin-1
// leaves to control functions, become "\xNN" (two lower-case hex digits, as vornctl writes them),
// so that no byte of a reply can act on the label or terminal that shows it.
// A backslash the generator sent stays one backslash.
std::string displayedGeneratorText(const std::string& text);

// "Running  line 12", "*Running line 12" with the GRS flag, and
// "... with fast changing freq" after the line number with its flag.
std::string runningStatusText(const StatusReply& reply);
std::string runningStatusText(std::uint8_t flags, std::uint16_t line);

// The status line's text once a reply's state bits are handled: the last of
// "Stopped", "Paused", "Prog Pause" and "Hold" that is set (the order the
// poll cycle handles them in), "Syntax error" for that bit alone, else the
// running text.
std::string statusLineText(std::uint8_t flags, std::uint16_t line);

// "Syntax error line L :\n   <description>   ..." from a record of
// SYNTAX_ERROR_REPLY_SIZE bytes; the description ends at its NUL or at the
// record's end and is shown as displayedGeneratorText makes it. The line is
// the one the generator gave, also when the program has no such line.
std::string syntaxErrorText(std::uint16_t line, const unsigned char* record);
// The same from the description the record held.
std::string syntaxErrorText(std::uint16_t line, const std::string& description);
