// Texts and values of a changed status reply and of a syntax-error record.
#include "run/reply_display.h"

#include <cstdio>

#include "run/display_queue.h"

std::string runningStatusText(const StatusReply& reply) {
  const std::uint8_t flags = reply.stateFlags();
  std::string status = (flags & STATE_GRS) ? "*Running  " : "Running  ";
  char lineText[64];
  std::snprintf(lineText, sizeof lineText,
                (flags & STATE_FAST_FREQ) ? "line %d with fast changing freq" : "line %d",
                static_cast<int>(reply.lineNumber()));
  // The line text starts at the tenth character.
  status.resize(9);
  status += lineText;
  return status;
}

void showReplyValues(const StatusReply& reply, StatusSink& display) {
  display.setFrequency(0, reply.freqA());
  display.setFrequency(1, reply.freqB());
  display.setFrequency(2, reply.freqC());
  display.setDuty(0, reply.dutyA());
  display.setDuty(1, reply.dutyB());

  if (reply.hasExtendedFields()) {
    display.setFrequency(3, reply.freqD());
    display.setFrequency(4, reply.freqE());
    display.setFrequency(5, rowFFrequencyText(reply.freqFRaw()));
    display.setDuty(5, rowFDutyText(reply.dutyFRaw()));
  }
}

std::string syntaxErrorText(std::uint16_t line, const unsigned char* record) {
  return "Syntax error line " + std::to_string(line) + " :\n   " +
         fieldText(record, SYNTAX_ERROR_REPLY_SIZE) + "   ...";
}
