// What a changed status reply shows: the running status text, the values of
// the channel rows, and the message of a syntax-error record. Kept apart from
// the poll cycle so that every byte the generator sends reaches these texts
// through one path that needs no line. No toolkit code here.
#pragma once

#include <cstdint>
#include <string>

#include "run/status_reply.h"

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
