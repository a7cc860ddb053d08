// Program file text: encoding detection, round-trip encoding, bounded reading.
#include "common/text_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "common/file_system.h"

// Turns file bytes into UTF-8 text and back, and reads files up to a bound. utf8CharacterLength is
// the one check of a character: isValidUtf8 steps through a text with it, and decodeText takes the
// answer to choose the encoding. readTextFile chains readFileBytes and decodeText; encodeText goes
// the other way with the encoding that decodeText found. Reads refuse a file that is not regular
// or is over the bound, unless the rules let it be cut. Nothing is shared between calls.
std::size_t utf8CharacterLength(const std::string& bytes, std::size_t at, char32_t* value) {
  if (at >= bytes.size()) return 0;
  const auto* s = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t n = bytes.size();
  const unsigned char c = s[at];
  if (c < 0x80) {
    if (value) *value = c;
    return 1;
  }
  std::size_t extra;
  char32_t cp;
  char32_t minimum;
  if ((c & 0xE0) == 0xC0) {
    // minimum is the smallest code point that needs this many bytes. C0 80 decodes to 0, below
    // 0x80, so it is refused below as overlong.
    extra = 1, cp = c & 0x1F, minimum = 0x80;
  } else if ((c & 0xF0) == 0xE0) {
    extra = 2, cp = c & 0x0F, minimum = 0x800;
  } else if ((c & 0xF8) == 0xF0) {
    extra = 3, cp = c & 0x07, minimum = 0x10000;
  } else {
    // A continuation byte (0x80 to 0xBF) or one from 0xF8 up cannot begin a character.
    return 0;
  }
  // at is below n here, so the subtraction cannot wrap. With 2 bytes left, a character that needs
  // 2 more after its first is cut short.
  if (n - at <= extra) return 0;
  for (std::size_t k = 1; k <= extra; ++k) {
    if ((s[at + k] & 0xC0) != 0x80) return 0;
    // Each continuation byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
    cp = (cp << 6) | (s[at + k] & 0x3F);
  }
  // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
  if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  if (value) *value = cp;
  return extra + 1;
}

bool isValidUtf8(const std::string& bytes) {
  for (std::size_t i = 0; i < bytes.size();) {
    const std::size_t length = utf8CharacterLength(bytes, i);
    if (length == 0) return false;
    i += length;
  }
  return true;
}

std::string latin1ToUtf8(const std::string& text) {
  std::string utf8;
  utf8.reserve(text.size() + text.size() / 4);
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (c < 0x80) {
      utf8 += ch;
    } else {
      // 0xE9 becomes C3 A9: the top two bits go into the first byte, the low six into the second.
      utf8 += static_cast<char>(0xC0 | (c >> 6));
      utf8 += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return utf8;
}

// UTF-8 has to be tried first, because Latin-1 accepts any bytes. Plain ASCII and an empty file
// count as UTF-8.
LoadedText decodeText(const std::string& bytes) {
  LoadedText result;
  if (isValidUtf8(bytes)) {
    result.utf8 = bytes;
    result.encoding = TextEncoding::Utf8;
    return result;
  }
  result.encoding = TextEncoding::Latin1;
  result.utf8 = latin1ToUtf8(bytes);
  return result;
}

std::string encodeText(const std::string& utf8, TextEncoding wanted, TextEncoding* used) {
  if (wanted == TextEncoding::Latin1) {
    std::string out;
    out.reserve(utf8.size());
    bool fits = true;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
      const auto c = static_cast<unsigned char>(utf8[i]);
      if (c < 0x80) {
        out += utf8[i];
      } else if ((c == 0xC2 || c == 0xC3) && i + 1 < utf8.size()) {
        // Only C2 and C3 begin the characters U+0080 to U+00FF: C3 A9 gives 0xC0 | 0x29, the byte
        // 0xE9.
        out +=
            static_cast<char>(((c & 0x03) << 6) | (static_cast<unsigned char>(utf8[i + 1]) & 0x3F));
        ++i;
      } else {
        // One character outside Latin-1 discards out, and the whole text is returned as UTF-8.
        fits = false;
        break;
      }
    }
    if (fits) {
      if (used) *used = TextEncoding::Latin1;
      return out;
    }
  }
  if (used) *used = TextEncoding::Utf8;
  return utf8;
}

std::string sizeText(unsigned long long bytes) {
  // Room for the largest value too, "17179869184.0 GB".
  char text[64];
  if (bytes < 1024) {
    std::snprintf(text, sizeof text, "%llu bytes", bytes);
  } else if (bytes < (1ull << 30)) {
    std::snprintf(text, sizeof text, "%.1f MB", static_cast<double>(bytes) / (1 << 20));
  } else {
    std::snprintf(text, sizeof text, "%.1f GB", static_cast<double>(bytes) / (1ull << 30));
  }
  return text;
}

FileStamp stampOf(const std::string& path) {
  FileStamp stamp;
  const FileFacts facts = fileFacts(path);
  // Both kinds give the default stamp, so two such stamps compare equal.
  if (facts.kind == FileKind::Missing || facts.kind == FileKind::Unknown) return stamp;
  stamp.exists = true;
  stamp.device = facts.device;
  stamp.inode = facts.inode;
  stamp.size = facts.size;
  stamp.modifiedNs = facts.modifiedNs;
  return stamp;
}

bool readFileBytes(const std::string& path, std::string& bytes, std::string& error,
                   const FileReadRules& rules) {
  // Only a regular file is read. A named pipe would block the open and the read
  // until a writer came, and a device node could have no end.
  // A folder is named as one.
  if (fileFacts(path, rules.followLink).kind == FileKind::Folder) {
    error = std::strerror(EISDIR);
    return false;
  }
  RegularFile file;
  std::uint64_t size = 0;
  if (!file.open(path, error, rules.followLink) || !file.size(size, error)) return false;
  // Checked before anything is allocated: a huge file would end the program.
  if (size > rules.maxBytes && !rules.cut) {
    error = "it has " + sizeText(size) + "; a program file can have at most " +
            sizeText(rules.maxBytes);
    return false;
  }
  bytes.clear();
  bytes.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(size, rules.maxBytes)));
  // Read to the end (or the bound): the file may have grown since.
  std::vector<char> chunk(65536);
  for (;;) {
    // bytes never grows past maxBytes, so this cannot wrap; room reaches 0 exactly at the bound.
    const std::size_t room = std::min(chunk.size(), rules.maxBytes - bytes.size());
    if (room == 0) return true;
    std::size_t got = 0;
    // A failure here leaves the part already read in bytes, so callers must go by the result.
    if (!file.read(chunk.data(), room, got, error)) return false;
    if (got == 0) return true;
    bytes.append(chunk.data(), got);
  }
}

bool readTextFile(const std::string& path, LoadedText& text, std::string& error,
                  std::size_t maxBytes) {
  FileReadRules rules;
  rules.maxBytes = maxBytes;
  std::string bytes;
  if (!readFileBytes(path, bytes, error, rules)) return false;
  text = decodeText(bytes);
  return true;
}
