// Texts and values of a changed status reply and of a syntax-error record.
#include "run/reply_display.h"

#include <cstdio>

std::string displayedGeneratorText(const std::string& text) {
  static const char HEX[] = "0123456789abcdef";  // as vornctl escapes
  std::string shown;
  shown.reserve(text.size());
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F || (byte >= 0x80 && byte < 0xA0)) {
      shown += "\\x";
      shown += HEX[byte >> 4];
      shown += HEX[byte & 0x0F];
    } else {
      shown += c;
    }
  }
  return shown;
}

std::string runningStatusText(const StatusReply& reply) {
  return runningStatusText(reply.stateFlags(), reply.lineNumber());
}

std::string runningStatusText(std::uint8_t flags, std::uint16_t line) {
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
  return "Syntax error line " + std::to_string(line) + " :\n   " +
         displayedGeneratorText(description) + "   ...";
}
