// What a path names, and the opening of a regular file that never blocks on
// a named pipe and never goes through a link it was told not to follow.
#include "common/file_system.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "../shared/temp_folder.h"

namespace {

// Sets up one temporary folder with a file, a named pipe and a link to each, then runs a table of
// paths through fileFacts, isRegularFile and RegularFile, so that the reported kind and the
// outcome of opening must agree. Paths that open are also sized and read. A second test makes a
// private folder, checks its mode and name, and removes it.
TEST(FileSystem, KindsAndWhatOpensAsARegularFile) {
  TempFolder folder;
  putFile(folder / "text", "12345");
  // Nothing ever opens the other end, so an open that waited for a writer would hang the test.
  ASSERT_EQ(::mkfifo((folder / "pipe").c_str(), 0600), 0);
  std::filesystem::create_symlink(folder / "text", folder / "link");
  std::filesystem::create_symlink(folder / "pipe", folder / "link-to-pipe");
  const struct {
    std::string name;
    bool followLink;
    FileKind kind;
    std::string openError;  // empty: it opens
  } cases[] = {
      {"text", true, FileKind::Regular, ""},
      {"link", true, FileKind::Regular, ""},
      {"link", false, FileKind::Other, "not a regular file"},
      {"pipe", true, FileKind::Other, "not a regular file"},
      {"link-to-pipe", true, FileKind::Other, "not a regular file"},
      {".", true, FileKind::Folder, "not a regular file"},
      {"missing", true, FileKind::Missing, "No such file or directory"},
      {"text/under-a-file", true, FileKind::Unknown, "Not a directory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = folder / c.name;
    EXPECT_EQ(fileFacts(path, c.followLink).kind, c.kind);
    // isRegularFile takes no such flag and follows links: for "link" it says true, which the
    // unfollowed row's Other would contradict.
    if (c.followLink) {
      EXPECT_EQ(isRegularFile(path), c.kind == FileKind::Regular);
    }
    RegularFile file;
    std::string error;
    EXPECT_EQ(file.open(path, error, c.followLink), c.openError.empty());
    EXPECT_EQ(error, c.openError);
    if (!file.isOpen()) continue;
    std::uint64_t size = 0;
    ASSERT_TRUE(file.size(size, error)) << error;
    EXPECT_EQ(size, 5u);
    // Larger than the file, so got must report 5, not the 8 asked for.
    char bytes[8] = {};
    std::size_t got = 0;
    ASSERT_TRUE(file.read(bytes, sizeof bytes, got, error)) << error;
    EXPECT_EQ(std::string(bytes, got), "12345");
  }
  // The modification time is the file's own, to the nanosecond.
  struct stat st {};
  ASSERT_EQ(::stat((folder / "text").c_str(), &st), 0);
  EXPECT_EQ(fileFacts(folder / "text").modifiedNs,
            static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec);
}

TEST(FileSystem, TemporaryFolderIsTheUsersAlone) {
  std::string error;
  const std::string made = makeTemporaryFolder("vorn-test-", error);
  ASSERT_FALSE(made.empty()) << error;
  struct stat st {};
  ASSERT_EQ(::lstat(made.c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  // Masks the group and other bits: 0700 leaves 0, 0750 would leave 050.
  EXPECT_EQ(st.st_mode & 077, 0u);
  EXPECT_EQ(std::filesystem::path(made).filename().string().rfind("vorn-test-", 0), 0u);
  removeEmptyFolderNow(made.c_str());
  EXPECT_EQ(fileFacts(made).kind, FileKind::Missing);
}

}  // namespace
