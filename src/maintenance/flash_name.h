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
  enum class Verdict { Ok, TooLong, NotSingleByte };
  Verdict verdict = Verdict::Ok;
  std::string text;   // the name as the user reads it, UTF-8
  std::string bytes;  // Ok: the name as sent, one byte per character
};

// From a bare file name (UTF-8): the text before its last "." (the whole name
// when that text is empty), lower-cased ("A" to "Z"). Refused when it has more
// than MAX_FLASH_NAME_LENGTH characters, or a character without a single-byte
// form (beyond U+00FF, or bytes that are not UTF-8).
FlashName flashNameOf(const std::string& bareName);
