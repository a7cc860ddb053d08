// Reading and writing program files as text. A file is taken as UTF-8 when its
// bytes are valid UTF-8 and as Latin-1 (one character per byte) otherwise; the
// encoding found is kept so that saving gives the same bytes back. Line ends
// are left exactly as they are. No toolkit code here.
#pragma once

#include <cstddef>
#include <string>

// Program files are saved safely (writeFileBytes).
#include "common/safe_save.h"

enum class TextEncoding { Utf8, Latin1 };

struct LoadedText {
  std::string utf8;  // the text, always UTF-8
  TextEncoding encoding = TextEncoding::Utf8;
};

bool isValidUtf8(const std::string& bytes);

// The length in bytes of the UTF-8 character that begins at bytes[at], its
// code point in value; 0 when the bytes there begin no valid character (a
// stray or cut sequence, an overlong form, a surrogate).
std::size_t utf8CharacterLength(const std::string& bytes, std::size_t at,
                                char32_t* value = nullptr);

// A single-byte (Latin-1) text as UTF-8: each byte is one character.
std::string latin1ToUtf8(const std::string& text);

// Decodes file bytes: UTF-8 when valid, else Latin-1.
LoadedText decodeText(const std::string& bytes);

// Encodes a UTF-8 text in the wanted encoding. A text that Latin-1 cannot hold
// is encoded as UTF-8 instead, so no character is lost; used says which one.
std::string encodeText(const std::string& utf8, TextEncoding wanted, TextEncoding* used = nullptr);

// The largest program file read: far beyond any frequency program, and what
// the editor can hold with room to spare.
constexpr std::size_t MAX_PROGRAM_FILE_BYTES = std::size_t{256} << 20;

// How readFileBytes takes a file.
struct FileReadRules {
  std::size_t maxBytes = MAX_PROGRAM_FILE_BYTES;
  // A longer file is refused before anything is read, or (cut) read up to
  // maxBytes.
  bool cut = false;
  // A symbolic link at the path is followed, or refused.
  bool followLink = true;
};

// Reads a regular file's bytes. Anything else (a folder, a named pipe, a
// device node) is refused without blocking. On failure returns false and
// leaves a reason in error.
bool readFileBytes(const std::string& path, std::string& bytes, std::string& error,
                   const FileReadRules& rules = {});

// Reads a whole regular file of at most maxBytes (a larger one is refused
// before anything is read) and decodes it.
bool readTextFile(const std::string& path, LoadedText& text, std::string& error,
                  std::size_t maxBytes = MAX_PROGRAM_FILE_BYTES);

// What a file was on disk at one moment, to tell whether it changed since.
struct FileStamp {
  bool exists = false;
  unsigned long long device = 0, inode = 0, size = 0;
  long long modifiedNs = 0;
  bool operator==(const FileStamp& o) const {
    return exists == o.exists && device == o.device && inode == o.inode && size == o.size &&
           modifiedNs == o.modifiedNs;
  }
  bool operator!=(const FileStamp& o) const { return !(*this == o); }
};
FileStamp stampOf(const std::string& path);

// A size as people read it, in units of 1024: "512 bytes", "3.4 MB", "2.9 GB".
std::string sizeText(unsigned long long bytes);
