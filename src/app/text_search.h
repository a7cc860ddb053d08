// Finding text in a program's UTF-8 bytes without regard to case, for the
// letters beyond ASCII: those of the Latin, Greek and Cyrillic scripts are
// folded ("É" finds "é"), which the editor's own search does not do. No
// toolkit code here.
#pragma once

#include <cstddef>
#include <string_view>

// The lower-case letter of an upper-case one (simple case folding of the
// scripts above); any other character as it is.
char32_t foldCase(char32_t c);

// Whether a search for query needs folding beyond ASCII: a search that
// ignores case for a query with a character beyond ASCII.
bool needsFolding(std::string_view query, bool matchCase);

// A byte that belongs to a word: a letter or digit, "_", or a byte of a
// character beyond ASCII (as the editor's own search counts them).
bool isWordByte(unsigned char c);

struct TextMatch {
  bool found = false;
  std::size_t from = 0, to = 0;  // byte offsets of the match
};

// Finds query in text without regard to case. Forward (from <= to): the first
// match that starts at or after from and ends at or before to. Backward
// (from > to): the last match that starts at or after to and ends at or
// before from. wholeWord: no word byte right before or after the match.
// Offsets lie on character boundaries; bytes that are no UTF-8 match only
// themselves.
TextMatch findFolded(std::string_view text, std::string_view query, std::size_t from,
                     std::size_t to, bool wholeWord);
