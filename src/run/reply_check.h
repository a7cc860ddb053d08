// Whether a status reply can be what the generator meant: a reply garbled on
// the line, or the rest of another one, must not end a run, show a syntax
// error or put values on the page. An implausible reply counts as a failed
// poll and the generator is polled again. No toolkit code here.
#pragma once

#include <cstdint>
#include <string>

#include "run/status_reply.h"

struct ReplyCheck {
  bool plausible = true;
  // Why not, for the status line (at most 60 characters).
  std::string reason;
};

// A reply is implausible when
// - its state byte sets the bit the generator never uses (0x80), or says that
//   the line being executed is a programmed pause and a fast-changing
//   frequency at once (0x10 with 0x40); every other combination stays
//   plausible, stopped and paused together (0x05) among them;
// - it reports a line outside 1 to lineCount while the program runs or while
//   it reports a syntax error (a stopped reply's line is not read); a
//   lineCount of 0 (nothing indexed) checks no line;
// - a frequency or duty text it carries is not a number (see isNumberText):
//   rows A to C and the duties of A and B always, rows D and E when the reply
//   has the extended fields.
ReplyCheck checkStatusReply(const StatusReply& reply, std::int32_t lineCount);

// A number as the generator writes frequencies and duties: digits with at
// most one ".", and at least one digit, with blanks before or after it; an
// empty or blank text (the row shows nothing) counts too.
bool isNumberText(const std::string& text);
