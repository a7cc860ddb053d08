// The line index of a text and its editor-position rule.
#include "program/line_table.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "program/byte_scan.h"

LineTable::~LineTable() {
  freeLineTable(*this);
}

bool allocateLineTable(LineTable& table) {
  if (!table.lineStarts) {
    table.lineStarts = new (std::nothrow) std::uint32_t[LINE_TABLE_ENTRIES];
    table.lineEndTrim = new (std::nothrow) std::uint8_t[LINE_TABLE_ENTRIES];
    if (!table.lineEndTrim) freeLineTable(table);
  }
  return table.lineStarts != nullptr;
}

void freeLineTable(LineTable& table) {
  delete[] table.lineStarts;
  delete[] table.lineEndTrim;
  table.lineStarts = nullptr;
  table.lineEndTrim = nullptr;
  table.lineCount = 0;
}

void buildLineTable(LineTable& table, const char* text) {
  table.lineCount = 0;
  if (!text || !table.lineStarts) return;
  std::uint32_t* starts = table.lineStarts;
  const std::size_t length = std::strlen(text);
  starts[0] = 0;
  // The last entry is kept for the end mark.
  const std::size_t found =
      bytescan::lineStarts(text, length, starts + 1, LINE_TABLE_ENTRIES - 2, table.lineEndTrim);
  const auto count = static_cast<std::int32_t>(found + 1);
  starts[count] = static_cast<std::uint32_t>(length + 1);
  table.lineCount = count;
}

std::string oneBytePerCharacter(const std::wstring& text) {
  std::string out;
  out.reserve(text.size());
  for (const wchar_t c : text) {
    const auto code = static_cast<unsigned long>(c);
    out += code <= 0xFF ? static_cast<char>(code) : '?';
  }
  return out;
}

long editorLineStart(const LineTable& table, long n) {
  if (table.lineCount < 1 || !table.lineStarts || n < 1) return 0;
  if (n > table.lineCount) n = table.lineCount;
  return static_cast<long>(table.lineStarts[n - 1]);
}

LineSpan lineSpan(const LineTable& table, long n) {
  LineSpan span;
  if (!table.lineStarts || n < 1 || n > table.lineCount) return span;
  const std::uint32_t* starts = table.lineStarts;
  span.found = true;
  span.from = static_cast<long>(starts[n - 1]);
  // The end mark after the last line is the text length plus 1.
  const long textEnd = static_cast<long>(starts[table.lineCount]) - 1;
  if (n < table.lineCount) {
    // Up to the line's end: its "\n", or a "\r" right before it.
    span.to = static_cast<long>(starts[n]) - table.lineEndTrim[n - 1];
  } else {
    span.to = std::min(span.from + 500, textEnd);
  }
  if (span.to < span.from) span.to = span.from;
  return span;
}
