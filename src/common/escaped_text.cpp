// The one rule of escaping shown texts.
#include "common/escaped_text.h"

#include "common/text_file.h"

namespace {

bool isControl(char32_t character) {
  return character < 0x20 || (character >= 0x7F && character <= 0x9F);
}

void appendEscape(std::string& to, unsigned value) {
  static const char digits[] = "0123456789abcdef";
  to += {'\\', 'x', digits[(value >> 4) & 15], digits[value & 15]};
}

}  // namespace

std::string escapedSingleByteText(const std::string& text) {
  std::string shown;
  shown.reserve(text.size());
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (isControl(byte)) {
      appendEscape(shown, byte);
    } else {
      shown += c;
    }
  }
  return shown;
}

std::string escapedUtf8Text(const std::string& text, bool keepLayout) {
  std::string shown;
  shown.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    char32_t character = 0;
    const std::size_t length = utf8CharacterLength(text, i, &character);
    if (length == 0) {
      // Not UTF-8: a byte of a name in another encoding, or a lone C1 byte
      // (0x9B alone is the terminal's control sequence introducer).
      appendEscape(shown, static_cast<unsigned char>(text[i]));
      ++i;
      continue;
    }
    const bool layoutKept = keepLayout && (character == '\n' || character == '\t');
    if (isControl(character) && !layoutKept) {
      appendEscape(shown, static_cast<unsigned>(character));
    } else {
      shown.append(text, i, length);
    }
    i += length;
  }
  return shown;
}
