// Texts from outside (a generator's replies, node and file names, a network
// peer's reasons) made fit to be shown, by one rule: every control character
// (C0: U+0000 to U+001F, DEL: U+007F, C1: U+0080 to U+009F) becomes "\xNN",
// two lower-case hexadecimal digits, so that no such text can act on the
// label or terminal that shows it (set a title, clear a screen, forge a
// line). A backslash stays one backslash: the escapes are for reading, not
// for parsing back. No toolkit code here.
#pragma once

#include <string>

// A single-byte (Latin-1) text, as the generator sends its texts: each
// control byte escaped, every other byte (0xA0 and up included) as it is.
std::string escapedSingleByteText(const std::string& text);

// A UTF-8 text: each control character, whether a byte or UTF-8, and every
// byte that is not part of valid UTF-8 escaped; with keepLayout, line ends
// and tabs ("\n", "\t") stay.
std::string escapedUtf8Text(const std::string& text, bool keepLayout);
