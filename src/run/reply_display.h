// What a changed status reply shows: the running status text, the values of
// the channel rows, and the message of a syntax-error record. Kept apart from
// the poll cycle so that every byte the generator sends reaches these texts
// through one path that needs no line. No toolkit code here.
#pragma once

#include <cstdint>
#include <string>

#include "run/status_reply.h"

struct StatusSink;

// "Running  line 12", "*Running line 12" with the GRS flag, and
// "... with fast changing freq" after the line number with its flag.
std::string runningStatusText(const StatusReply& reply);
std::string runningStatusText(std::uint8_t flags, std::uint16_t line);

// The status line's text once a reply's state bits are handled: the last of
// "Stopped", "Paused", "Prog Pause" and "Hold" that is set (the order the
// poll cycle handles them in), "Syntax error" for that bit alone, else the
// running text.
std::string statusLineText(std::uint8_t flags, std::uint16_t line);

// Rows A to C (frequency), A and B (duty), and rows D to F only when the
// reply carries the extended fields.
void showReplyValues(const StatusReply& reply, StatusSink& display);

// "Syntax error line L :\n   <description>   ..." from a record of
// SYNTAX_ERROR_REPLY_SIZE bytes; the description ends at its NUL or at the
// record's end.
std::string syntaxErrorText(std::uint16_t line, const unsigned char* record);
