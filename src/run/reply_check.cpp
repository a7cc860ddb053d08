// The plausibility rule of status replies.
#include "run/reply_check.h"

#include <cstdio>

namespace {

constexpr std::uint8_t UNUSED_STATE_BIT = 0x80;

ReplyCheck implausible(std::string reason) {
  ReplyCheck check;
  check.plausible = false;
  check.reason = "Invalid reply: " + std::move(reason);
  return check;
}

}  // namespace

bool isNumberText(const std::string& text) {
  std::size_t at = 0;
  const std::size_t end = text.size();
  while (at < end && text[at] == ' ') ++at;
  if (at == end) return true;  // nothing shown
  int digits = 0;
  int points = 0;
  for (; at < end && text[at] != ' '; ++at) {
    const char c = text[at];
    if (c >= '0' && c <= '9') {
      ++digits;
    } else if (c == '.' && points == 0) {
      ++points;
    } else {
      return false;
    }
  }
  while (at < end && text[at] == ' ') ++at;
  return at == end && digits > 0;
}

ReplyCheck checkStatusReply(const StatusReply& reply, std::int32_t lineCount) {
  const std::uint8_t flags = reply.stateFlags();
  const bool contradicting = (flags & UNUSED_STATE_BIT) != 0 ||
                             ((flags & STATE_PROG_PAUSE) != 0 && (flags & STATE_FAST_FREQ) != 0);
  if (contradicting) {
    char text[40];
    std::snprintf(text, sizeof text, "state bits 0x%02X", static_cast<unsigned>(flags));
    return implausible(text);
  }
  const bool lineRead = (flags & STATE_STOPPED) == 0 || (flags & STATE_SYNTAX_ERROR) != 0;
  const std::uint16_t line = reply.lineNumber();
  if (lineRead && lineCount > 0 && (line < 1 || line > lineCount))
    return implausible("line " + std::to_string(line) + " is not in the program");

  struct Field {
    const char* name;
    std::string text;
  };
  const Field fields[] = {{"row A frequency", reply.freqA()},
                          {"row B frequency", reply.freqB()},
                          {"row C frequency", reply.freqC()},
                          {"row A duty", reply.dutyA()},
                          {"row B duty", reply.dutyB()}};
  for (const Field& field : fields) {
    if (!isNumberText(field.text)) return implausible(std::string(field.name) + " not a number");
  }
  if (reply.hasExtendedFields()) {
    if (!isNumberText(reply.freqD())) return implausible("row D frequency not a number");
    if (!isNumberText(reply.freqE())) return implausible("row E frequency not a number");
  }
  return {};
}
