// Program texts as they come from the editor or a program file: comment
// removal, lower-casing, the payload buffer and the line index, held against
// a plain reading of the rules (a "#" starts a comment that ends before the
// next "\n"; "A" to "Z" become "a" to "z"; line k+1 starts after the k-th "\n"
// and one "\r" right behind it). The destinations are allocated to the size
// the rules promise, so a write past them is caught.
//
// Input: the text; or "R", a repeat count in two bytes (least significant
// first) and a piece of text repeated that often, so that texts past the line
// table's 65535 lines are reached.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "common/prompts.h"
#include "common/text_file.h"
#include "fuzz/fuzz_check.h"
#include "program/line_table.h"
#include "program/program_text.h"

namespace {

// No message may be shown for any text (memory is there).
struct SilentPrompter : prompts::Prompter {
  prompts::Answer message(const std::string&, const std::string&, prompts::Icon,
                          prompts::Buttons) override {
    FUZZ_CHECK(!"a program text showed a message");
    return prompts::Answer::Ok;
  }
  prompts::FileChoice chooseFiles(const prompts::FileRequest&) override { return {}; }
  prompts::TextAnswer enterText(const std::string&, const std::string&,
                                const std::string&) override {
    return {};
  }
  prompts::ChoiceAnswer chooseOne(const std::string&, const std::string&,
                                  const std::vector<std::string>&, int) override {
    return {};
  }
};

std::string withoutComments(const std::string& text) {
  std::string out;
  bool comment = false;
  for (const char c : text) {
    if (c == '#' && !comment) comment = true;
    if (c == '\n') comment = false;
    if (!comment) out += c;
  }
  return out;
}

std::string lowered(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

void checkStripping(const std::string& text, bool plain) {
  const std::size_t length = text.size();
  // Exactly the room the rule asks for: length + 1 bytes.
  std::unique_ptr<char[]> destination(new char[length + 1]);
  const unsigned n = stripComments(text.c_str(), destination.get(), length);
  FUZZ_CHECK(n <= length && destination[n] == '\0');
  if (plain) FUZZ_CHECK(std::string(destination.get(), n) == withoutComments(text));
  FUZZ_CHECK(stripComments(nullptr, destination.get(), length) == 0);
  FUZZ_CHECK(stripComments(text.c_str(), nullptr, length) == 0);

  std::unique_ptr<char[]> copy(new char[length + 1]);
  std::memcpy(copy.get(), text.c_str(), length + 1);
  FUZZ_CHECK(lowerCaseText(copy.get()) == copy.get());
  const std::size_t upToNul = std::strlen(text.c_str());
  FUZZ_CHECK(std::memcmp(copy.get(), lowered(text.substr(0, upToNul)).data(), upToNul) == 0);
  FUZZ_CHECK(std::memcmp(copy.get() + upToNul, text.data() + upToNul, length - upToNul) == 0);
}

void checkPrepared(const std::string& text, bool plain, LineTable& lines) {
  const PreparedProgram prepared = prepareProgramText(text.c_str(), text.size(), &lines);
  FUZZ_CHECK(prepared.outcome != PreparedProgram::Outcome::Failed);
  if (prepared.outcome == PreparedProgram::Outcome::NothingToSend) {
    FUZZ_CHECK(!prepared.buffer && prepared.payloadLength == 0);
    if (plain) FUZZ_CHECK(withoutComments(text).empty());
    return;
  }
  FUZZ_CHECK(prepared.buffer && prepared.payloadLength >= 2);
  FUZZ_CHECK(prepared.payloadLength <= text.size() + 1);
  const char* payload = reinterpret_cast<const char*>(prepared.buffer.get() + PROGRAM_HEADER_ROOM);
  const std::size_t n = prepared.payloadLength - 1;
  FUZZ_CHECK(payload[n] == '\0');
  if (plain) FUZZ_CHECK(std::string(payload, n) == lowered(withoutComments(text)));
}

// The index of the text up to its NUL, entry by entry.
void checkLineTable(const std::string& whole, const LineTable& lines) {
  const std::string text = whole.substr(0, std::strlen(whole.c_str()));
  std::vector<std::size_t> starts{0};
  std::vector<std::size_t> feeds;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\n') continue;
    feeds.push_back(i);
    starts.push_back(i + 1 < text.size() && text[i + 1] == '\r' ? i + 2 : i + 1);
  }
  const auto count =
      static_cast<std::int32_t>(std::min<std::size_t>(starts.size(), LINE_TABLE_ENTRIES - 1));
  FUZZ_CHECK(lines.lineCount == count);
  for (std::int32_t k = 0; k < count; ++k) FUZZ_CHECK(lines.lineStarts[k] == starts[k]);
  FUZZ_CHECK(lines.lineStarts[count] == text.size() + 1);  // the end mark

  // Every line of a short text; the first and last lines of a long one.
  for (long n = 1; n <= count; n = (n == 256 && count > 512) ? count - 255 : n + 1) {
    const LineSpan span = lineSpan(lines, n);
    FUZZ_CHECK(span.found && span.from == static_cast<long>(starts[n - 1]));
    FUZZ_CHECK(span.from <= span.to && span.to <= static_cast<long>(text.size()));
    FUZZ_CHECK(editorLineStart(lines, n) == span.from);
    if (n < count) {
      // Up to its line end: the "\n", or a "\r" of the line right before it.
      const long feed = static_cast<long>(feeds[n - 1]);
      const long end = feed > span.from && text[feed - 1] == '\r' ? feed - 1 : feed;
      FUZZ_CHECK(span.to == std::max(span.from, end));
    } else {
      FUZZ_CHECK(span.to == std::min(span.from + 500, static_cast<long>(text.size())));
    }
  }
  for (const long n : {-1L, 0L, static_cast<long>(count) + 1, 70000L})
    FUZZ_CHECK(!lineSpan(lines, n).found);
  FUZZ_CHECK(editorLineStart(lines, 0) == 0);
  FUZZ_CHECK(editorLineStart(lines, count + 1L) == static_cast<long>(starts[count - 1]));
}

// An editor text (UTF-8) in single-byte form: every character up to U+00FF
// becomes its byte; the first one beyond stops it and names its line.
void checkSingleByte(const std::string& utf8) {
  if (!isValidUtf8(utf8)) return;  // the editor gives UTF-8 only
  std::string bytes;
  int line = 1;
  int bad = 0;
  for (std::size_t i = 0; i < utf8.size() && bad == 0;) {
    const auto c = static_cast<unsigned char>(utf8[i]);
    const std::size_t width = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    unsigned long code = width == 1 ? c : c & (0x3F >> (width - 1));
    for (std::size_t k = 1; k < width; ++k)
      code = code << 6 | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
    if (code > 0xFF) bad = line;
    if (code == '\n') ++line;
    bytes += static_cast<char>(code);
    i += width;
  }
  const SingleByteText result = toSingleByteText(utf8);
  FUZZ_CHECK(result.badLine == bad);
  FUZZ_CHECK(result.bytes == (bad == 0 ? bytes : std::string()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static SilentPrompter prompter;
  static LineTable lines;
  static const bool ready = [] {
    prompts::install(&prompter);
    return allocateLineTable(lines);
  }();
  FUZZ_CHECK(ready);
  std::size_t skip = 0;
  std::size_t repeat = 1;
  if (size >= 3 && data[0] == 'R') {
    repeat = std::max<std::size_t>(1, data[1] | data[2] << 8);
    skip = 3;
  }
  const std::string piece(reinterpret_cast<const char*>(data) + skip, size - skip);
  std::string text;
  // Bounded so that one input stays quick, yet room for more lines than the
  // line table holds.
  constexpr std::size_t REPEATED_MAX = 66560;
  repeat =
      std::min(repeat, piece.empty() ? 1 : std::max<std::size_t>(1, REPEATED_MAX / piece.size()));
  for (std::size_t i = 0; i < repeat; ++i) text += piece;

  // The rules speak of a NUL-terminated text of its length: one without a
  // NUL inside is held to the rules, one with a NUL inside (a file may hold
  // one) only to the bounds.
  const bool plain = text.find('\0') == std::string::npos;
  checkPrepared(text, plain, lines);
  checkLineTable(text, lines);
  // A repeated text adds nothing to these but time.
  if (repeat == 1) {
    checkStripping(text, plain);
    checkSingleByte(text);
  }

  buildLineTable(lines, nullptr);
  FUZZ_CHECK(lines.lineCount == 0);
  return 0;
}
