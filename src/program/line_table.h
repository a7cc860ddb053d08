// The line index of the program text: where each line begins, so that line
// numbers the generator reports (and Goto Line) become editor positions.
// No toolkit code here.
#pragma once

#include <cstdint>
#include <string>

constexpr int LINE_TABLE_ENTRIES = 65536;  // one entry is taken by the end mark

// The index of one text. Its owner is what the text belongs to: the program
// being run (its executing line is selected, its syntax error's line gets
// the caret), or a Goto Line of the editor's text. The buffers are released
// with the table.
struct LineTable {
  LineTable() = default;
  ~LineTable();
  LineTable(const LineTable&) = delete;
  LineTable& operator=(const LineTable&) = delete;

  std::int32_t lineCount = 0;           // lines found by the last build
  std::uint32_t* lineStarts = nullptr;  // LINE_TABLE_ENTRIES entries, or none
  // Entry L-1: how many characters before the start of line L+1 line L
  // ends (its "\n", a "\r" before it, a "\r" skipped after it), so that a
  // line's span stops before its line end. Obtained and released with
  // lineStarts.
  std::uint8_t* lineEndTrim = nullptr;
};

// Obtains the buffer when it is missing; false when it cannot be had.
bool allocateLineTable(LineTable& table);
// Releases the buffer; lineCount becomes 0.
void freeLineTable(LineTable& table);

// Indexes a NUL-terminated text: entry 0 is 0, entry k the offset just after
// the k-th "\n" (and after one "\r" right behind it). The entry after the
// last line holds the end mark: the text length plus 1, so that the mark minus
// 1 is where the last line ends. At most LINE_TABLE_ENTRIES - 1 lines are
// indexed; the rest of a longer text is not. A missing text or buffer leaves
// lineCount 0.
void buildLineTable(LineTable& table, const char* text);

// The editor text as one byte per character (characters above U+00FF become
// "?"), so that offsets in it equal positions of a text control that counts
// every character, "\n" and "\r" alike, as one position.
std::string oneBytePerCharacter(const std::wstring& text);

// Editor position of the start of line n (from 1) of the last indexed text:
// lineStarts[n-1]. Past the last line it is the start of the last line; below
// 1, or with nothing indexed, it is 0.
long editorLineStart(const LineTable& table, long n);

// Where line n (from 1) of the last indexed text lies, in characters from the
// start of that text: from its first character up to its line end. The last
// line reaches 500 characters further, but not past the end of the text.
// Lines outside 1 to lineCount (0 included) have no span.
struct LineSpan {
  bool found = false;
  long from = 0;
  long to = 0;
};
LineSpan lineSpan(const LineTable& table, long n);
