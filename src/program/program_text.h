// Putting a program text into the form the generator takes: comments
// removed, letters lower-cased, a NUL added, and room in front for the header
// of the program block. The unchanged text can be indexed in a line table at
// the same moment. No toolkit code here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "device/wire_protocol.h"

struct LineTable;

// Bytes left free in front of the payload for the program block header.
constexpr std::size_t PROGRAM_HEADER_ROOM = FRAME_HEADER_SIZE;

// The largest program text Run and vornctl take, in bytes. The program
// block's 32-bit length would carry up to 4 GB, but such a text could not be
// held in memory the several times a send needs, and the line would take
// days; 64 MB take some 50 minutes at the line's rate.
constexpr std::uint64_t MAX_PROGRAM_BYTES = 64ull << 20;

// Why a program text of this many bytes cannot be sent; empty when it can.
// Checked before the text is read or copied.
std::string programSizeProblem(std::uint64_t bytes);

// Copies the NUL-terminated source of the given length into destination
// without its comments ("#" up to, not including, the next "\n"), ends it with
// a NUL and returns its length. destination holds at least length + 1 bytes.
// A missing source or destination gives 0 and writes nothing.
unsigned stripComments(const char* source, char* destination, std::size_t length);

// Lower-cases "A" to "Z" in place up to the NUL; every other byte stays.
char* lowerCaseText(char* text);

struct PreparedProgram {
  enum class Outcome { Send, NothingToSend, Failed };
  Outcome outcome = Outcome::Failed;
  // Send: PROGRAM_HEADER_ROOM free bytes, then the payload (text and NUL).
  std::unique_ptr<unsigned char[]> buffer;
  std::uint32_t payloadLength = 0;  // the stripped text's length + 1
};

// Strips and lower-cases a NUL-terminated text of length bytes and indexes
// the unchanged text in lines, when given (the program being run). Shows its
// own message on failure.
PreparedProgram prepareProgramText(const char* text, std::size_t length,
                                   LineTable* lines = nullptr);

// The editor text as single-byte (Latin-1) characters, as the generator takes
// it. A character with no single-byte form is never sent altered: the
// conversion stops and names the line (from 1) where the first one stands.
// In a comment ("#" up to the line's end), which is never sent, such a
// character stands as one "?" instead, so that every line keeps its place.
struct SingleByteText {
  std::string bytes;
  int badLine = 0;  // 0 when every character fits
};
SingleByteText toSingleByteText(const std::string& utf8);
