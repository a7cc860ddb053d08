// Comment removal, lower-casing and the payload buffer of a program text.
#include "program/program_text.h"

#include <cstring>
#include <new>

#include "common/prompts.h"
#include "program/byte_scan.h"
#include "program/line_table.h"

namespace {

// Comment removal, lower-casing the kept text too when Lower.
template <bool Lower>
unsigned stripInto(const char* source, char* destination, std::size_t length) {
  char* out = destination;
  const char* read = source;
  const char* const end = source + length;  // the NUL stands here
  while (read < end) {
    read = bytescan::copyUpToHash<Lower>(read, end, out);
    if (read == end) break;
    // The comment ends before its "\n", which is copied next; without one
    // the rest of the text is comment.
    read = bytescan::find(read + 1, end, '\n');
  }
  *out = '\0';
  return static_cast<unsigned>(out - destination);
}

}  // namespace

unsigned stripComments(const char* source, char* destination, std::size_t length) {
  if (!source || !destination) return 0;
  return stripInto<false>(source, destination, length);
}

char* lowerCaseText(char* text) {
  if (text) bytescan::lowerCaseInPlace(text, std::strlen(text));
  return text;
}

std::string programSizeProblem(std::uint64_t bytes) {
  if (bytes <= MAX_PROGRAM_BYTES) return {};
  return "The program is too large to send: " + std::to_string(bytes) + " bytes, and at most " +
         std::to_string(MAX_PROGRAM_BYTES) + " (" + std::to_string(MAX_PROGRAM_BYTES >> 20) +
         " MB) can be sent. Nothing was sent.";
}

PreparedProgram prepareProgramText(const char* text, std::size_t length, LineTable* lines) {
  PreparedProgram result;
  result.buffer.reset(new (std::nothrow) unsigned char[length + 15]);
  if (!result.buffer) {
    prompts::inform("Cannot allocate memory      ", "Error");
    return result;
  }
  char* payload = reinterpret_cast<char*>(result.buffer.get() + PROGRAM_HEADER_ROOM);
  // Stripped and lower-cased in one pass over the text.
  const unsigned n = text ? stripInto<true>(text, payload, length) : 0;
  // Indexed before any check, so the table describes this text even when the
  // send goes no further.
  if (lines) buildLineTable(*lines, text);
  if (n == 0) {
    result.buffer.reset();
    result.outcome = PreparedProgram::Outcome::NothingToSend;
    return result;
  }
  if (n > length) {
    prompts::inform("Error in strip comments      ", "Error");
    result.buffer.reset();
    return result;
  }
  payload[n] = '\0';
  result.payloadLength = n + 1;
  result.outcome = PreparedProgram::Outcome::Send;
  return result;
}

SingleByteText toSingleByteText(const std::string& utf8) {
  SingleByteText result;
  result.bytes.reserve(utf8.size());
  int line = 1;
  bool inComment = false;
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    const auto c = static_cast<unsigned char>(utf8[i]);
    if (c < 0x80) {
      if (c == '\n') {
        ++line;
        inComment = false;
      } else if (c == '#') {
        inComment = true;
      }
      result.bytes += static_cast<char>(c);
    } else if ((c == 0xC2 || c == 0xC3) && i + 1 < utf8.size()) {
      // U+0080 to U+00FF: one byte each.
      result.bytes +=
          static_cast<char>(((c & 0x03) << 6) | (static_cast<unsigned char>(utf8[i + 1]) & 0x3F));
      ++i;
    } else if (inComment) {
      // Dropped with the comment before anything is sent: one character,
      // with the bytes that continue it.
      result.bytes += '?';
      while (i + 1 < utf8.size() && (static_cast<unsigned char>(utf8[i + 1]) & 0xC0) == 0x80) ++i;
    } else {
      result.badLine = line;
      result.bytes.clear();
      return result;
    }
  }
  return result;
}
