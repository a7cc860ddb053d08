// The program-wide line index and its editor-position rule.
#include "program/line_table.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "program/byte_scan.h"

LineTable lineTable;

bool allocateLineTable() {
  if (!lineTable.lineStarts) {
    lineTable.lineStarts = new (std::nothrow) std::uint32_t[LINE_TABLE_ENTRIES];
    lineTable.lineEndTrim = new (std::nothrow) std::uint8_t[LINE_TABLE_ENTRIES];
    if (!lineTable.lineEndTrim) freeLineTable();
  }
  return lineTable.lineStarts != nullptr;
}

void freeLineTable() {
  delete[] lineTable.lineStarts;
  delete[] lineTable.lineEndTrim;
  lineTable.lineStarts = nullptr;
  lineTable.lineEndTrim = nullptr;
  lineTable.lineCount = 0;
}

void buildLineTable(const char* text) {
  lineTable.lineCount = 0;
  if (!text || !lineTable.lineStarts) return;
  std::uint32_t* starts = lineTable.lineStarts;
  const std::size_t length = std::strlen(text);
  starts[0] = 0;
  // The last entry is kept for the end mark.
  const std::size_t found =
      bytescan::lineStarts(text, length, starts + 1, LINE_TABLE_ENTRIES - 2, lineTable.lineEndTrim);
  const auto count = static_cast<std::int32_t>(found + 1);
  starts[count] = static_cast<std::uint32_t>(length + 1);
  lineTable.lineCount = count;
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

long editorLineStart(long n) {
  if (lineTable.lineCount < 1 || !lineTable.lineStarts || n < 1) return 0;
  if (n > lineTable.lineCount) n = lineTable.lineCount;
  return static_cast<long>(lineTable.lineStarts[n - 1]);
}

LineSpan lineSpan(long n) {
  LineSpan span;
  if (!lineTable.lineStarts || n < 1 || n > lineTable.lineCount) return span;
  const std::uint32_t* starts = lineTable.lineStarts;
  span.found = true;
  span.from = static_cast<long>(starts[n - 1]);
  // The end mark after the last line is the text length plus 1.
  const long textEnd = static_cast<long>(starts[lineTable.lineCount]) - 1;
  if (n < lineTable.lineCount) {
    // Up to the line's end: its "\n", or a "\r" right before it.
    span.to = static_cast<long>(starts[n]) - lineTable.lineEndTrim[n - 1];
  } else {
    span.to = std::min(span.from + 500, textEnd);
  }
  if (span.to < span.from) span.to = span.from;
  return span;
}
