// The name under which a program file is stored in the generator's flash
// memory, derived from the file's bare name. No toolkit code here.
#pragma once

#include <cstddef>
#include <string>

// The longest flash name the generator takes, in characters.
constexpr std::size_t MAX_FLASH_NAME_LENGTH = 32;

// The bare file name of a path: what follows its last "/".
std::string bareFileName(const std::string& path);

struct FlashName {
  enum class Verdict { Ok, TooLong, NotSingleByte, NotPrintable };
  Verdict verdict = Verdict::Ok;
  std::string text;   // the name as the user reads it, UTF-8
  std::string bytes;  // Ok: the name as sent, one byte per character
};

// From a bare file name (UTF-8): the text before its last "." (the whole name
// when that text is empty), lower-cased ("A" to "Z"). Refused when it has more
// than MAX_FLASH_NAME_LENGTH characters, a character without a single-byte
// form (beyond U+00FF, or bytes that are not UTF-8), or one that cannot be
// read on the generator's display: a control character (U+0000 to U+001F,
// U+007F to U+009F), or a blank (U+0020, U+00A0) at its start or end, which
// includes a name of blanks only.
FlashName flashNameOf(const std::string& bareName);

// The name with its control characters written as \t, \n, \r or \xNN, in
// double quotes, so that a message shows what the name holds.
std::string visibleName(const std::string& text);
