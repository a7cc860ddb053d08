// Flash names: derived from bare file names, checked against what the
// generator's file store takes.
#include "maintenance/flash_name.h"

namespace {

// Decodes one UTF-8 character at i; false for bytes that are not UTF-8.
bool nextCharacter(const std::string& text, std::size_t& i, char32_t& character) {
  const auto lead = static_cast<unsigned char>(text[i]);
  std::size_t extra = 0;
  char32_t value = 0;
  if (lead < 0x80) {
    value = lead;
  } else if (lead >= 0xC2 && lead <= 0xDF) {
    extra = 1, value = lead & 0x1Fu;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    extra = 2, value = lead & 0x0Fu;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    extra = 3, value = lead & 0x07u;
  } else {
    return false;
  }
  if (text.size() - i - 1 < extra) return false;
  for (std::size_t k = 1; k <= extra; ++k) {
    const auto next = static_cast<unsigned char>(text[i + k]);
    if ((next & 0xC0) != 0x80) return false;
    value = (value << 6) | (next & 0x3Fu);
  }
  // Overlong forms, surrogates and values past U+10FFFF are not characters.
  static const char32_t smallest[] = {0, 0x80, 0x800, 0x10000};
  if (value < smallest[extra] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
    return false;
  i += extra + 1;
  character = value;
  return true;
}

// Characters the generator's display cannot show: they would be stored as
// they are and the name could not be read back or told apart.
bool isControl(char32_t character) {
  return character < 0x20 || (character >= 0x7F && character <= 0x9F);
}

// A blank at either end of a name cannot be seen on the display.
bool isBlank(unsigned char byte) {
  return byte == 0x20 || byte == 0xA0;
}

}  // namespace

std::string visibleName(const std::string& text) {
  static const char digits[] = "0123456789abcdef";
  std::string shown = "\"";
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    // U+0080 to U+009F, in UTF-8 0xC2 and a second byte of that value.
    const bool c1 = byte == 0xC2 && i + 1 < text.size() &&
                    static_cast<unsigned char>(text[i + 1]) <= 0x9F &&
                    static_cast<unsigned char>(text[i + 1]) >= 0x80;
    if (byte == '\t') {
      shown += "\\t";
    } else if (byte == '\n') {
      shown += "\\n";
    } else if (byte == '\r') {
      shown += "\\r";
    } else if (byte < 0x20 || byte == 0x7F || c1) {
      const auto value = c1 ? static_cast<unsigned char>(text[++i]) : byte;
      shown += {'\\', 'x', digits[value >> 4], digits[value & 15]};
    } else {
      shown += text[i];
    }
  }
  return shown + "\"";
}

std::string bareFileName(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

FlashName flashNameOf(const std::string& bareName) {
  FlashName name;
  const std::size_t dot = bareName.rfind('.');
  name.text = dot == std::string::npos || dot == 0 ? bareName : bareName.substr(0, dot);
  for (char& c : name.text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');

  std::size_t characters = 0;
  bool singleByte = true;
  bool printable = true;
  for (std::size_t i = 0; i < name.text.size();) {
    char32_t character = 0;
    if (!nextCharacter(name.text, i, character)) {
      // Counted as one character each, so that the length check still holds.
      singleByte = false;
      ++i;
    } else if (character > 0xFF) {
      singleByte = false;
    } else {
      if (isControl(character)) printable = false;
      name.bytes += static_cast<char>(character);
    }
    ++characters;
  }
  if (!name.bytes.empty() && (isBlank(static_cast<unsigned char>(name.bytes.front())) ||
                              isBlank(static_cast<unsigned char>(name.bytes.back()))))
    printable = false;
  if (characters > MAX_FLASH_NAME_LENGTH) {
    name.verdict = FlashName::Verdict::TooLong;
  } else if (!singleByte) {
    name.verdict = FlashName::Verdict::NotSingleByte;
  } else if (!printable) {
    name.verdict = FlashName::Verdict::NotPrintable;
  }
  if (name.verdict != FlashName::Verdict::Ok) name.bytes.clear();
  return name;
}
