// Finding text without regard to case, beyond ASCII.
#include "app/text_search.h"

#include <algorithm>
#include <vector>

namespace {

// A character of text at i and its length in bytes; a byte that starts no
// well-formed character stands for itself (a value no character has).
char32_t decode(std::string_view text, std::size_t i, std::size_t& length) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char first = byte(i);
  length = 1;
  if (first < 0x80) return first;
  std::size_t need = 0;
  char32_t c = 0;
  if (first >= 0xC2 && first <= 0xDF) {
    need = 1, c = first & 0x1F;
  } else if (first >= 0xE0 && first <= 0xEF) {
    need = 2, c = first & 0x0F;
  } else if (first >= 0xF0 && first <= 0xF4) {
    need = 3, c = first & 0x07;
  } else {
    return 0x110000 + first;
  }
  for (std::size_t k = 1; k <= need; ++k) {
    if (i + k >= text.size() || (byte(i + k) & 0xC0) != 0x80) return 0x110000 + first;
    c = (c << 6) | (byte(i + k) & 0x3F);
  }
  length = need + 1;
  return c;
}

bool matchesAt(std::string_view text, std::size_t at, std::size_t limit,
               const std::vector<char32_t>& folded, std::size_t& end) {
  std::size_t i = at;
  for (const char32_t want : folded) {
    if (i >= limit) return false;
    std::size_t length = 1;
    const unsigned char b = static_cast<unsigned char>(text[i]);
    // ASCII without decoding: most of a program is.
    const char32_t c = b < 0x80 ? b : decode(text, i, length);
    if (foldCase(c) != want || i + length > limit) return false;
    i += length;
  }
  end = i;
  return true;
}

bool wordBoundaries(std::string_view text, std::size_t from, std::size_t to) {
  const bool before = from > 0 && isWordByte(static_cast<unsigned char>(text[from - 1]));
  const bool after = to < text.size() && isWordByte(static_cast<unsigned char>(text[to]));
  return !before && !after;
}

}  // namespace

char32_t foldCase(char32_t c) {
  if (c < 0x80) return c >= 'A' && c <= 'Z' ? c + 0x20 : c;
  // Latin-1: À to Þ but ×.
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 0x20;
  // Latin Extended-A: pairs, the capital first; from Ĺ to Ň and Ź to Ž the
  // capital is odd. İ, ı and ĸ have no pair here; Ÿ is ÿ's.
  if (c >= 0x100 && c <= 0x17F) {
    if (c == 0x130 || c == 0x131 || c == 0x138 || c == 0x149 || c == 0x17F) return c;
    if (c == 0x178) return 0xFF;
    const bool oddCapital = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
    if (oddCapital) return c % 2 == 1 ? c + 1 : c;
    return c % 2 == 0 ? c + 1 : c;
  }
  // Greek: Ά to Ώ, Α to Ω.
  if (c == 0x386) return 0x3AC;
  if (c >= 0x388 && c <= 0x38A) return c + 0x25;
  if (c == 0x38C) return 0x3CC;
  if (c == 0x38E || c == 0x38F) return c + 0x3F;
  if (c >= 0x391 && c <= 0x3AB && c != 0x3A2) return c + 0x20;
  if (c == 0x3C2) return 0x3C3;  // the final sigma is a sigma
  // Cyrillic: Ѐ to Џ, А to Я.
  if (c >= 0x400 && c <= 0x40F) return c + 0x50;
  if (c >= 0x410 && c <= 0x42F) return c + 0x20;
  return c;
}

bool needsFolding(std::string_view query, bool matchCase) {
  if (matchCase) return false;
  return std::any_of(query.begin(), query.end(),
                     [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

bool isWordByte(unsigned char c) {
  return c >= 0x80 || c == '_' || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') ||
         (c >= 'A' && c <= 'Z');
}

TextMatch findFolded(std::string_view text, std::string_view query, std::size_t from,
                     std::size_t to, bool wholeWord) {
  TextMatch match;
  if (query.empty()) return match;
  std::vector<char32_t> folded;
  for (std::size_t i = 0, length = 1; i < query.size(); i += length)
    folded.push_back(foldCase(decode(query, i, length)));
  const bool backward = from > to;
  const std::size_t begin = std::min(backward ? to : from, text.size());
  const std::size_t limit = std::min(backward ? from : to, text.size());
  const char32_t first = folded.front();
  for (std::size_t at = begin, length = 1; at < limit; at += length) {
    const unsigned char b = static_cast<unsigned char>(text[at]);
    length = 1;
    if (b < 0x80) {
      // Most bytes are ASCII and most are not where a match starts.
      if (first >= 0x80 || foldCase(b) != first) continue;
    } else {
      decode(text, at, length);
    }
    std::size_t end = 0;
    if (!matchesAt(text, at, limit, folded, end)) continue;
    if (wholeWord && !wordBoundaries(text, at, end)) continue;
    match.found = true;
    match.from = at;
    match.to = end;
    // Forward, the first is the one; backward, the last that fits.
    if (!backward) return match;
  }
  return match;
}
