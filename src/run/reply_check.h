// Whether a status reply is one a generator can send at all. Only a reply
// that no generator sends (bytes of line noise in its texts) is refused: it
// counts as a failed poll and the generator is polled again. Everything else
// is shown as the generator sent it, whatever a line number, a state bit or
// a text says: a guess that refuses an odd but real reply would give up a
// run that is going fine. The times are 32-bit binary numbers and every value
// of them is a number, so nothing about them is refused. No toolkit code here.
//
// The same rule holds for the window and for vornctl: both poll through the
// poll cycle, which calls this and nothing else to decide.
#pragma once

#include <string>

#include "run/status_reply.h"

struct ReplyCheck {
  bool plausible = true;
  // Why not, for the status line (at most 60 characters).
  std::string reason;
};

// A reply is implausible only when one of its text fields holds, before its
// NUL (or up to the field's end), a control byte: 0x01 to 0x1F or 0x7F. A
// generator writes its texts in printable characters; such bytes are noise
// on the line. The text fields are rows A to C's frequencies and rows A and
// B's duties always, rows D and E's frequencies when the reply has the
// extended fields (without them those bytes are not read). Not refused:
// - any line number, 0 and numbers past the program included (the line is
//   shown as given and selects nothing that is not in the program);
// - any state bits: the unused bit 0x80 is ignored, and bits that seem to
//   contradict each other (a programmed pause with a fast-changing
//   frequency) are each shown as they say;
// - letters, signs and bytes from 0x80 up in the texts (shown as sent,
//   those from 0x80 to 0x9F escaped, see displayedGeneratorText);
// - any times.
ReplyCheck checkStatusReply(const StatusReply& reply);
