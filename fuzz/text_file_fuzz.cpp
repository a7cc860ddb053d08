// Program files as they lie on disk: the encoding found, the text loaded, and
// the file saved back. A file loaded and saved unchanged gives back exactly
// its bytes, in memory and through the files themselves; the loaded text is
// always UTF-8; a text saved as Latin-1 holds one byte per character, and a
// text Latin-1 cannot hold is saved as it is.
#include <unistd.h>

#include <cstdint>
#include <string>

#include "common/text_file.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/scratch_folder.h"

namespace {

// Well-formed UTF-8 by the table of the Unicode standard: the lead byte
// decides the range of the byte after it.
bool wellFormed(const std::string& text, std::size_t* characters = nullptr,
                bool* beyondLatin1 = nullptr) {
  std::size_t count = 0;
  bool beyond = false;
  for (std::size_t i = 0; i < text.size(); ++count) {
    const auto b = [&](std::size_t k) {
      return i + k < text.size() ? static_cast<unsigned char>(text[i + k]) : 0x100u;
    };
    const unsigned lead = b(0);
    std::size_t width = 1;
    unsigned low = 0x80, high = 0xBF;
    if (lead < 0x80) {
      width = 1;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
      width = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      width = 3;
      if (lead == 0xE0) low = 0xA0;
      if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      width = 4;
      if (lead == 0xF0) low = 0x90;
      if (lead == 0xF4) high = 0x8F;
    } else {
      return false;
    }
    if (width > 1 && (b(1) < low || b(1) > high)) return false;
    for (std::size_t k = 2; k < width; ++k)
      if (b(k) < 0x80 || b(k) > 0xBF) return false;
    if (lead >= 0xC4) beyond = true;
    i += width;
  }
  if (characters) *characters = count;
  if (beyondLatin1) *beyondLatin1 = beyond;
  return true;
}

// A folder in memory where there is one, removed again at exit: every input
// goes through the files too.
struct ScratchFolder {
  ScratchFolder() {
    folder = makeScratchFolder();
    file = folder + "/program.frq";
  }
  ~ScratchFolder() {
    unlink(file.c_str());
    rmdir(folder.c_str());
  }
  std::string folder;
  std::string file;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);

  const bool utf8 = wellFormed(bytes);
  FUZZ_CHECK(isValidUtf8(bytes) == utf8);
  const LoadedText loaded = decodeText(bytes);
  FUZZ_CHECK(loaded.encoding == (utf8 ? TextEncoding::Utf8 : TextEncoding::Latin1));
  FUZZ_CHECK(wellFormed(loaded.utf8));
  if (!utf8) {
    std::size_t characters = 0;
    FUZZ_CHECK(wellFormed(loaded.utf8, &characters) && characters == size);
  }

  // Loaded and saved back unchanged: the same bytes, in the same encoding.
  TextEncoding used = TextEncoding::Utf8;
  FUZZ_CHECK(encodeText(loaded.utf8, loaded.encoding, &used) == bytes);
  FUZZ_CHECK(used == loaded.encoding);

  // A UTF-8 text saved as Latin-1 where every character fits, else as it is.
  if (utf8) {
    std::size_t characters = 0;
    bool beyond = false;
    wellFormed(bytes, &characters, &beyond);
    const std::string saved = encodeText(bytes, TextEncoding::Latin1, &used);
    FUZZ_CHECK(used == (beyond ? TextEncoding::Utf8 : TextEncoding::Latin1));
    if (beyond) {
      FUZZ_CHECK(saved == bytes);
    } else {
      // Read back as Latin-1, the same text.
      std::string back;
      for (const char ch : saved) {
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x80) {
          back += ch;
        } else {
          back += static_cast<char>(0xC0 | c >> 6);
          back += static_cast<char>(0x80 | (c & 0x3F));
        }
      }
      FUZZ_CHECK(saved.size() == characters && back == bytes);
    }
  }

  // Through the files: written, read, written back, read as bytes.
  static const ScratchFolder scratch;
  const std::string& path = scratch.file;
  std::string error;
  FUZZ_CHECK(writeFileBytes(path, bytes, error));
  LoadedText fromFile;
  FUZZ_CHECK(readTextFile(path, fromFile, error));
  FUZZ_CHECK(fromFile.utf8 == loaded.utf8 && fromFile.encoding == loaded.encoding);
  FUZZ_CHECK(writeFileBytes(path, encodeText(fromFile.utf8, fromFile.encoding), error));
  LoadedText again;
  FUZZ_CHECK(readTextFile(path, again, error));
  FUZZ_CHECK(encodeText(again.utf8, again.encoding) == bytes);
  return 0;
}
