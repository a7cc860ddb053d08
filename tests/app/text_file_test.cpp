// Program file text: encoding detection, byte-exact round trips, safe writing.
#include "app/text_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "temp_folder.h"

namespace {

// One row of the validity table; name is printed when the row's check fails, so a failure tells
// which sequence was misjudged.
struct Utf8Case {
  const char* name;
  std::string bytes;
  bool valid;
};

// The invalid rows each break a different rule: C0 AF would decode to 0x2F, which fits in one
// byte, ED A0 80 to U+D800, and F4 90 80 80 to 0x110000, one past the last code point.
TEST(TextFile, Utf8Validity) {
  const Utf8Case cases[] = {
      {"ascii", "f 10\r\n", true},
      {"two-byte", "\xC3\xA9", true},
      {"four-byte", "\xF0\x9F\x8E\xB5", true},
      {"lone latin-1 byte", "caf\xE9", false},
      {"truncated at end", "\xE2\x82", false},
      {"overlong slash", "\xC0\xAF", false},
      {"surrogate", "\xED\xA0\x80", false},
      {"past U+10FFFF", "\xF4\x90\x80\x80", false},
  };
  for (const auto& c : cases) EXPECT_EQ(isValidUtf8(c.bytes), c.valid) << c.name;
}

TEST(TextFile, Latin1DecodesOneCharacterPerByteAndEncodesBack) {
  std::string all;
  // Zero is left out, which gives 255 bytes. 0x80 right after 0x7F has no lead byte, so the text
  // cannot pass as UTF-8 and is decoded as Latin-1.
  for (int b = 1; b < 256; ++b) all += static_cast<char>(b);
  const LoadedText text = decodeText(all);
  ASSERT_EQ(text.encoding, TextEncoding::Latin1);
  // The 127 bytes 0x01 to 0x7F stay single bytes in UTF-8; from 0x80 on each becomes two.
  EXPECT_EQ(text.utf8.substr(0, 0x7F), all.substr(0, 0x7F));
  EXPECT_EQ(text.utf8.substr(text.utf8.size() - 2), "\xC3\xBF");  // U+00FF
  // Starts as the other encoding, so the check below holds only if encodeText sets it.
  TextEncoding used = TextEncoding::Utf8;
  EXPECT_EQ(encodeText(text.utf8, text.encoding, &used), all);
  EXPECT_EQ(used, TextEncoding::Latin1);
}

TEST(TextFile, TextLatin1CannotHoldIsSavedAsUtf8) {
  const std::string euro = "f \xE2\x82\xAC\n";  // U+20AC
  TextEncoding used = TextEncoding::Latin1;
  EXPECT_EQ(encodeText(euro, TextEncoding::Latin1, &used), euro);
  EXPECT_EQ(used, TextEncoding::Utf8);
}

TEST(TextFile, FileRoundTripKeepsBytesForBothEncodings) {
  TempFolder folder;
  // The first text has bytes that are not UTF-8, the second a byte order mark and a two-byte
  // letter. Both mix or repeat line ends and lack a final one, so any normalising would show.
  for (const std::string& bytes :
       {std::string("a\r\nb caf\xE9\n\xFF"), std::string("\xEF\xBB\xBFg 1 \xC3\xA9\r\n\r\nx")}) {
    const std::string path = folder / "p.frq";
    putFile(path, bytes);
    LoadedText text;
    std::string error;
    ASSERT_TRUE(readTextFile(path, text, error)) << error;
    ASSERT_TRUE(writeFileBytes(path, encodeText(text.utf8, text.encoding), error)) << error;
    EXPECT_EQ(fileBytes(path), bytes);
  }
}

TEST(TextFile, ReadFailuresSayWhy) {
  TempFolder folder;
  LoadedText text;
  std::string error;
  EXPECT_FALSE(readTextFile(folder / "missing.frq", text, error));
  EXPECT_FALSE(error.empty());
  // Emptied so that the first failure's text cannot satisfy the second check.
  error.clear();
  EXPECT_FALSE(readTextFile(folder.path(), text, error));  // a folder is no file
  EXPECT_FALSE(error.empty());
}

TEST(TextFile, SaveReplacesTargetKeepingItsPermissionBitsAndLeavesNoTemporary) {
  TempFolder folder;
  const std::string path = folder / "p.frq";
  putFile(path, "old");
  ::chmod(path.c_str(), 0640);
  std::string error;
  ASSERT_TRUE(writeFileBytes(path, "new text", error)) << error;
  EXPECT_EQ(fileBytes(path), "new text");
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  // The mask drops the file type bits that st_mode also holds.
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  int entries = 0;
  for (const auto& e : std::filesystem::directory_iterator(folder.path())) entries += e.exists();
  EXPECT_EQ(entries, 1);
}

TEST(TextFile, FailedSaveKeepsTheExistingFile) {
  if (::geteuid() == 0) GTEST_SKIP() << "root writes anywhere";
  TempFolder folder;
  const std::string path = folder / "p.frq";
  putFile(path, "keep me");
  ::chmod(path.c_str(), 0444);
  ::chmod(folder.path().c_str(), 0555);
  std::string error;
  // The folder refuses new entries and the file refuses writing, so neither replacing it nor
  // writing in place can work.
  EXPECT_FALSE(writeFileBytes(path, "lost", error));
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(fileBytes(path), "keep me");
}

TEST(TextFile, ReadOnlyFolderWithWritableFileIsWrittenInPlace) {
  if (::geteuid() == 0) GTEST_SKIP() << "root writes anywhere";
  TempFolder folder;
  const std::string path = folder / "p.frq";
  putFile(path, "old");
  ::chmod(folder.path().c_str(), 0555);
  std::string error;
  // No temporary file can be created or renamed here, but the file's own mode still lets its owner
  // write.
  EXPECT_TRUE(writeFileBytes(path, "new", error)) << error;
  EXPECT_EQ(fileBytes(path), "new");
}

TEST(TextFile, SaveIntoMissingFolderFails) {
  TempFolder folder;
  std::string error;
  EXPECT_FALSE(writeFileBytes(folder / "no/such/p.frq", "x", error));
  EXPECT_FALSE(error.empty());
}

TEST(TextFile, SaveThroughASymbolicLinkReplacesTheFileItNames) {
  TempFolder folder;
  putFile(folder / "real.frq", "old");
  std::filesystem::create_symlink(folder / "real.frq", folder / "link.frq");
  std::string error;
  ASSERT_TRUE(writeFileBytes(folder / "link.frq", "new", error)) << error;
  // A rename onto the link's own path would put a plain file in its place and leave real.frq old.
  EXPECT_TRUE(std::filesystem::is_symlink(folder / "link.frq"));
  EXPECT_EQ(fileBytes(folder / "real.frq"), "new");
}

}  // namespace
