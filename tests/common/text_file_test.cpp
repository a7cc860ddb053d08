// Program file text: encoding detection, byte-exact round trips, safe writing.
#include "common/text_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <future>
#include <vector>

#include "../shared/temp_folder.h"

namespace {

struct Utf8Case {
  const char* name;
  std::string bytes;
  bool valid;
};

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
  for (int b = 1; b < 256; ++b) all += static_cast<char>(b);
  const LoadedText text = decodeText(all);
  ASSERT_EQ(text.encoding, TextEncoding::Latin1);
  EXPECT_EQ(text.utf8.substr(0, 0x7F), all.substr(0, 0x7F));
  EXPECT_EQ(text.utf8.substr(text.utf8.size() - 2), "\xC3\xBF");  // U+00FF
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

// Paths that are no regular file, or that fail for root too, are refused with
// a reason, and a named pipe without a writer never blocks the read.
TEST(TextFile, ReadRefusesWhatIsNoReadableRegularFile) {
  TempFolder folder;
  putFile(folder / "plain.frq", "f 1\n");
  ASSERT_EQ(::mkfifo((folder / "pipe.frq").c_str(), 0644), 0);
  const struct {
    const char* name;
    std::string path;
    const char* error;  // nullptr: any reason
  } cases[] = {
      {"missing", folder / "missing.frq", nullptr},
      {"a folder", folder.path(), nullptr},
      {"through a regular file", folder / "plain.frq/p.frq", nullptr},
      {"name too long", folder / std::string(300, 'n'), nullptr},
      {"named pipe", folder / "pipe.frq", "not a regular file"},
      {"device node", "/dev/null", "not a regular file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto read = std::async(std::launch::async, [&] {
      LoadedText text;
      std::string error;
      const bool ok = readTextFile(c.path, text, error);
      return std::make_pair(ok, error);
    });
    if (read.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
      ADD_FAILURE() << "the read blocks";
      // A writer that comes and goes ends the blocked read.
      ::close(::open(c.path.c_str(), O_WRONLY | O_NONBLOCK));
    }
    const auto [ok, error] = read.get();
    EXPECT_FALSE(ok);
    EXPECT_FALSE(error.empty());
    if (c.error) {
      EXPECT_EQ(error, c.error);
    }
  }
}

// The file size limit of the process makes writes fail for root too.
struct FileSizeLimit {
  rlimit saved{};
  explicit FileSizeLimit(rlim_t bytes) {
    ::signal(SIGXFSZ, SIG_IGN);  // the write then fails with EFBIG
    ::getrlimit(RLIMIT_FSIZE, &saved);
    rlimit limit = saved;
    limit.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() { ::setrlimit(RLIMIT_FSIZE, &saved); }
};

std::vector<std::string> entriesOf(const TempFolder& folder) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(folder.path()))
    names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

struct stat statOf(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return st;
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
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  int entries = 0;
  for (const auto& e : std::filesystem::directory_iterator(folder.path())) entries += e.exists();
  EXPECT_EQ(entries, 1);
}

// A write that fails half-way leaves the file as it was, whether it was being
// replaced (a plain file) or rewritten in place (one with a second hard link),
// and leaves no temporary or backup file behind.
TEST(TextFile, FailedSaveKeepsTheExistingFile) {
  for (const bool linked : {false, true}) {
    SCOPED_TRACE(linked ? "hard-linked" : "plain");
    TempFolder folder;
    const std::string path = folder / "p.frq";
    putFile(path, "keep me");
    if (linked) std::filesystem::create_hard_link(path, folder / "link.frq");
    std::string error;
    {
      const FileSizeLimit limit(16);
      EXPECT_FALSE(writeFileBytes(path, std::string(100, 'x'), error));
    }
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(fileBytes(path), "keep me");
    EXPECT_EQ(entriesOf(folder), linked ? (std::vector<std::string>{"link.frq", "p.frq"})
                                        : (std::vector<std::string>{"p.frq"}));
    if (linked) {
      EXPECT_EQ(statOf(path).st_ino, statOf(folder / "link.frq").st_ino);
    }
  }
}

// A file whose folder takes no new file of its name (here: the temporary
// file's name would be too long) is written in place.
TEST(TextFile, FileThatCannotBeReplacedIsWrittenInPlace) {
  TempFolder folder;
  const std::string path = folder / std::string(250, 'p');
  putFile(path, "old");
  const ino_t inode = statOf(path).st_ino;
  std::string error;
  EXPECT_TRUE(writeFileBytes(path, "new", error)) << error;
  EXPECT_EQ(fileBytes(path), "new");
  EXPECT_EQ(statOf(path).st_ino, inode);
  EXPECT_EQ(entriesOf(folder), std::vector<std::string>{std::string(250, 'p')});
}

// Replacing through a new inode would cut a second hard link off, or give the
// file to whoever saves it: such files are written in place, and keep their
// links, owner, group and permission bits.
TEST(TextFile, HardLinksAndOwnerSurviveASave) {
  TempFolder folder;
  const std::string path = folder / "p.frq";
  putFile(path, "old text");
  std::filesystem::create_hard_link(path, folder / "link.frq");
  ::chmod(path.c_str(), 0640);
  std::string error;
  ASSERT_TRUE(writeFileBytes(path, "new", error)) << error;
  EXPECT_EQ(fileBytes(folder / "link.frq"), "new");
  EXPECT_EQ(statOf(path).st_ino, statOf(folder / "link.frq").st_ino);
  EXPECT_EQ(statOf(path).st_mode & 07777, 0640u);
  EXPECT_EQ(entriesOf(folder), (std::vector<std::string>{"link.frq", "p.frq"}));

  std::filesystem::remove(folder / "link.frq");
  if (::chown(path.c_str(), 4321, 4322) != 0) GTEST_SKIP() << "only root gives a file away";
  ASSERT_TRUE(writeFileBytes(path, "another, longer text", error)) << error;
  EXPECT_EQ(fileBytes(path), "another, longer text");
  EXPECT_EQ(statOf(path).st_uid, 4321u);
  EXPECT_EQ(statOf(path).st_gid, 4322u);
  EXPECT_EQ(entriesOf(folder), std::vector<std::string>{"p.frq"});
}

// A folder, a named pipe or a path that fails for root too is never written
// or replaced.
TEST(TextFile, SaveRefusesWhatIsNoRegularFile) {
  TempFolder folder;
  putFile(folder / "plain.frq", "f 1\n");
  ASSERT_EQ(::mkfifo((folder / "pipe.frq").c_str(), 0644), 0);
  const struct {
    const char* name;
    std::string path;
  } cases[] = {
      {"missing folder", folder / "no/such/p.frq"},
      {"a folder", folder.path()},
      {"named pipe", folder / "pipe.frq"},
      {"through a regular file", folder / "plain.frq/p.frq"},
      {"name too long", folder / std::string(300, 'n')},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error;
    EXPECT_FALSE(writeFileBytes(c.path, "x", error));
    EXPECT_FALSE(error.empty());
  }
  struct stat st {};
  ASSERT_EQ(::lstat((folder / "pipe.frq").c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
  EXPECT_EQ(fileBytes(folder / "plain.frq"), "f 1\n");
  EXPECT_EQ(entriesOf(folder), (std::vector<std::string>{"pipe.frq", "plain.frq"}));
}

TEST(TextFile, SaveThroughASymbolicLinkReplacesTheFileItNames) {
  TempFolder folder;
  putFile(folder / "real.frq", "old");
  std::filesystem::create_symlink(folder / "real.frq", folder / "link.frq");
  std::string error;
  ASSERT_TRUE(writeFileBytes(folder / "link.frq", "new", error)) << error;
  EXPECT_TRUE(std::filesystem::is_symlink(folder / "link.frq"));
  EXPECT_EQ(fileBytes(folder / "real.frq"), "new");
}

}  // namespace
