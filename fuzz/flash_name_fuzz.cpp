// Paths of chosen program files: the bare file name, the flash name derived
// from it and the store-name record that carries it. A flash name that is
// taken is the text before the last "." (the whole name when that is empty),
// lower-cased, of at most 32 characters, each one byte on the wire; the
// record holds it zero-padded, with a zero after it, whatever its length.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "common/text_file.h"
#include "fuzz/fuzz_check.h"
#include "maintenance/flash_name.h"
#include "maintenance/flash_store.h"

namespace {

// Its own decoding, not the application's: the check must not mirror the code it checks.
std::string latin1AsUtf8(const std::string& bytes) {
  std::string out;
  for (const char ch : bytes) {
    const auto c = static_cast<unsigned char>(ch);
    if (c < 0x80) {
      out += ch;
    } else {
      out += static_cast<char>(0xC0 | c >> 6);
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

// Characters of a valid UTF-8 text: the bytes that do not continue one.
std::size_t characters(const std::string& utf8) {
  std::size_t count = 0;
  for (const char c : utf8) count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return count;
}

void checkRecord(const std::string& name) {
  // Exactly the record's size, so a write past it is caught.
  std::unique_ptr<unsigned char[]> record(new unsigned char[STORE_NAME_RECORD_SIZE]);
  std::memset(record.get(), 0xA5, STORE_NAME_RECORD_SIZE);
  buildStoreNameRecord(record.get(), name.c_str());
  FUZZ_CHECK(record[0] == STORE_NAME_COMMAND);
  const std::size_t kept = std::min<std::size_t>(std::strlen(name.c_str()), 32);
  FUZZ_CHECK(std::memcmp(record.get() + 1, name.data(), kept) == 0);
  for (std::size_t i = 1 + kept; i < STORE_NAME_RECORD_SIZE; ++i) FUZZ_CHECK(record[i] == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // A path holds no zero byte.
  std::string path(reinterpret_cast<const char*>(data), size);
  path.erase(std::remove(path.begin(), path.end(), '\0'), path.end());

  const std::string bare = bareFileName(path);
  FUZZ_CHECK(bare.find('/') == std::string::npos);
  FUZZ_CHECK(path.size() >= bare.size() &&
             path.compare(path.size() - bare.size(), bare.size(), bare) == 0);
  if (bare.size() < path.size()) FUZZ_CHECK(path[path.size() - bare.size() - 1] == '/');

  const FlashName name = flashNameOf(bare);
  const std::size_t dot = bare.rfind('.');
  std::string expected = dot == std::string::npos || dot == 0 ? bare : bare.substr(0, dot);
  for (char& c : expected)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  FUZZ_CHECK(name.text == expected);

  if (isValidUtf8(expected)) {
    bool singleByte = true;
    for (std::size_t i = 0; i < expected.size(); ++i)
      if (static_cast<unsigned char>(expected[i]) >= 0xC4) singleByte = false;
    const bool tooLong = characters(expected) > MAX_FLASH_NAME_LENGTH;
    FUZZ_CHECK((name.verdict == FlashName::Verdict::TooLong) == tooLong);
    FUZZ_CHECK((name.verdict == FlashName::Verdict::NotSingleByte) == (!tooLong && !singleByte));
  } else {
    FUZZ_CHECK(name.verdict != FlashName::Verdict::Ok);
  }
  // A message shows any name without a control byte in it.
  for (const char c : visibleName(name.text))
    FUZZ_CHECK(static_cast<unsigned char>(c) >= 0x20 && c != 0x7F);
  if (name.verdict == FlashName::Verdict::Ok) {
    // One byte per character, and the same characters as the text the user reads.
    FUZZ_CHECK(name.bytes.size() <= MAX_FLASH_NAME_LENGTH);
    FUZZ_CHECK(latin1AsUtf8(name.bytes) == name.text);
    // Every character can be shown, and no blank stands at either end.
    for (const char c : name.bytes) {
      const auto byte = static_cast<unsigned char>(c);
      FUZZ_CHECK(byte >= 0x20 && !(byte >= 0x7F && byte <= 0x9F));
    }
    if (!name.bytes.empty()) {
      for (const char end : {name.bytes.front(), name.bytes.back()})
        FUZZ_CHECK(end != ' ' && static_cast<unsigned char>(end) != 0xA0);
    }
    checkRecord(name.bytes);
  } else {
    FUZZ_CHECK(name.bytes.empty());
  }
  // Any name at all: a longer one is cut, the record never overrun.
  checkRecord(path);
  return 0;
}
