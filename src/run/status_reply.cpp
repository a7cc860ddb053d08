// Field decoding of the status record and syntax-error record, and the texts
// they show as.
#include "run/status_reply.h"

#include <cstdio>
#include <cstring>

#include "common/escaped_text.h"

// Turns the raw bytes of a status or syntax-error record into numbers and display strings.
// StatusReply reads straight from the buffer it was given and checks no offset against the length,
// so hasExtendedFields() has to be true before the D, E and F values are read. The text functions
// below work on the values read, not on the buffer, except for the overloads that take a reply or
// a record and pass its fields on.
std::string fieldText(const unsigned char* field, std::size_t size) {
  const void* nul = std::memchr(field, 0, size);
  const std::size_t n = nul ? std::size_t(static_cast<const unsigned char*>(nul) - field) : size;
  return std::string(reinterpret_cast<const char*>(field), n);
}

std::uint32_t StatusReply::number(std::size_t offset, std::size_t size) const {
  std::uint32_t value = 0;
  // The bytes 0x05 0x66 give 5 << 8 | 0x66 = 1382. With a size above 4 the leading bytes would be
  // shifted out of the 32-bit value.
  for (std::size_t i = 0; i < size; ++i) value = value << 8 | bytes_[offset + i];
  return value;
}

std::string StatusReply::text(std::size_t offset, std::size_t size) const {
  return fieldText(bytes_ + offset, size);
}

// The largest raw value gives "3906249.999", which fits the buffer with room to spare.
std::string rowFFrequencyText(std::uint32_t raw) {
  if (raw == 0) return {};
  char text[32];
  // raw × 10^9 / 2^40 hertz
  std::snprintf(text, sizeof text, "%.3f", static_cast<double>(raw) / 1099.511627776);
  return text;
}

// A raw 32 gives "50.0"; values above 64 are not capped, so 255 gives "398.4".
std::string rowFDutyText(std::uint8_t raw) {
  if (raw == 0) return {};
  char text[16];
  // 64 is 100 %
  std::snprintf(text, sizeof text, "%2.1f", static_cast<double>(raw) / 0.64);
  return text;
}

std::string displayedGeneratorText(const std::string& text) {
  return escapedSingleByteText(text);
}

std::string runningStatusText(const StatusReply& reply) {
  return runningStatusText(reply.stateFlags(), reply.lineNumber());
}

std::string runningStatusText(std::uint8_t flags, std::uint16_t line) {
  // The starred prefix has ten characters and the plain one nine. The cut to nine below takes one
  // space off the starred one, so the line text starts in the same column with or without the
  // star.
  std::string status = (flags & STATE_GRS) ? "*Running  " : "Running  ";
  char lineText[64];
  std::snprintf(lineText, sizeof lineText,
                (flags & STATE_FAST_FREQ) ? "line %d with fast changing freq" : "line %d",
                static_cast<int>(line));
  // The line text starts at the tenth character.
  status.resize(9);
  status += lineText;
  return status;
}

// The first match wins, so flags 0x09 (hold and stopped) give "Hold".
std::string statusLineText(std::uint8_t flags, std::uint16_t line) {
  if (flags & STATE_HOLD) return "Hold";
  if (flags & STATE_PROG_PAUSE) return "Prog Pause";
  if (flags & STATE_PAUSED) return "Paused";
  if (flags & STATE_STOPPED) return "Stopped";
  if (flags & STATE_SYNTAX_ERROR) return "Syntax error";
  return runningStatusText(flags, line);
}

std::string syntaxErrorText(std::uint16_t line, const unsigned char* record) {
  return syntaxErrorText(line, fieldText(record, SYNTAX_ERROR_REPLY_SIZE));
}

std::string syntaxErrorText(std::uint16_t line, const std::string& description) {
  // Only the description is escaped, so the line break in the fixed text stays a real one while a
  // newline byte in the description becomes "\x0a".
  return "Syntax error line " + std::to_string(line) + " :\n   " +
         displayedGeneratorText(description) + "   ...";
}
