// Texts and values of a changed status reply and of a syntax-error record.
#include "run/reply_display.h"

#include <cstdio>

#include "common/escaped_text.h"

std::string displayedGeneratorText(const std::string& text) {
  return escapedSingleByteText(text);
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
  // The first match returns, so the order of these tests is the precedence: a reply with both the
  // hold and the stopped bit reads "Hold".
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
