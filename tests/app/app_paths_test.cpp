// The application folder, data file look-up and the settings file location.
#include "app/app_paths.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <set>

#include "temp_folder.h"

namespace {

// Checks how the application finds its own folder, its data files and the settings file to use.
// The tests set up small folder trees with TempFolder and putFile and compare the results with
// exact strings, so a path that comes back in another spelling fails. The location rule takes its
// write check as a callback, which lets a set of names stand for the permissions there, while
// canWriteFile is tested on real folders.
TEST(AppPaths, FindAppDir) {
  TempFolder folder;
  std::filesystem::create_directories(folder / "bin");
  putFile(folder / "bin/vorn", "");
  // The search has to pass over a relative entry, an empty one and a folder that does not exist
  // before it reaches the right one.
  const std::string pathList = "relative/bin::" + folder.path() + "/none:" + folder / "bin";
  // The third row passes the temporary path without its leading slash, and the expected folder has
  // the slash again.
  struct Case {
    const char* name;
    std::string invocation;
    std::string pathList;
    std::string expected;
  } cases[] = {
      {"absolute", "/opt/tool/vorn", "", "/opt/tool"},
      {"absolute at root", "/vorn", "", "/"},
      {"slash plus name exists", folder.path().substr(1) + "/bin/vorn", "", folder / "bin"},
      {"found on PATH", "vorn", pathList, folder / "bin"},
      {"not on PATH", "vorn", folder / "none", ""},
      {"relative folders on PATH ignored", "vorn", "bin", ""},
      {"empty", "", pathList, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(findAppDir(c.invocation, c.pathList), c.expected) << c.name;
}

TEST(AppPaths, DataFileFromCurrentFolderThenBesideTheApplication) {
  TempFolder folder;
  const std::string appDir = folder / "prefix/bin";
  std::filesystem::create_directories(appDir);
  std::filesystem::create_directories(folder / "prefix/share/vorn/help");
  putFile(folder / "prefix/share/vorn/help/vorn.hhp", "installed");
  // The current folder belongs to the whole process, so it is kept here and set back at the end
  // for the tests that follow.
  const auto cwd = std::filesystem::current_path();
  std::filesystem::current_path(folder.path());

  // The files are created from the lowest precedence to the highest, so each new one has to win
  // while the earlier ones still exist. The ".." stays in the result.
  EXPECT_EQ(findDataFile("help/vorn.hhp", appDir), appDir + "/../share/vorn/help/vorn.hhp");
  std::filesystem::create_directories(appDir + "/help");
  putFile(appDir + "/help/vorn.hhp", "beside");
  EXPECT_EQ(findDataFile("help/vorn.hhp", appDir), appDir + "/help/vorn.hhp");
  std::filesystem::create_directories(folder / "help");
  putFile(folder / "help/vorn.hhp", "here");
  // A hit in the current folder returns the name as it was given, without a folder in front.
  EXPECT_EQ(findDataFile("help/vorn.hhp", appDir), "help/vorn.hhp");
  EXPECT_EQ(findDataFile("firmware/vorn.bin", appDir), "");
  EXPECT_EQ(findDataFile("firmware/vorn.bin", ""), "");

  std::filesystem::current_path(cwd);
}

TEST(AppPaths, PrimarySettingsNameKeepsTheBackslash) {
  // A backslash is an ordinary character in a POSIX file name, so this is a file called
  // "tool\vorn.cfg" in /opt, not one inside /opt/tool.
  EXPECT_EQ(primarySettingsName("/opt/tool"), "/opt/tool\\vorn.cfg");
  EXPECT_EQ(primarySettingsFile("/opt/tool", "/home/u"), "/opt/tool\\vorn.cfg");
  // With no application folder, the home folder and a slash take its place, and the file name
  // itself begins with the backslash.
  EXPECT_EQ(primarySettingsFile("", "/home/u"), "/home/u/\\vorn.cfg");
  EXPECT_EQ(fallbackSettingsFile("/home/u"), "/home/u/vorn.cfg");
}

TEST(AppPaths, SettingsLocationRule) {
  TempFolder folder;
  const std::string appDir = folder / "tool";
  const std::string primary = appDir + "\\vorn.cfg";  // a file named tool\vorn.cfg in folder
  const std::string user = folder / "user";
  std::filesystem::create_directories(user);
  const std::string fallback = user + "/vorn.cfg";
  std::set<std::string> writable;
  // Captures the set by reference, so each later change to writable changes the answers.
  auto canWrite = [&](const std::string& p) { return writable.count(p) > 0; };

  // Primary writable: used for reading and writing.
  writable = {primary};
  // The third argument is true for a file to be written and false for one to be read.
  EXPECT_EQ(chooseSettingsFile(appDir, user, true, canWrite), primary);
  EXPECT_EQ(chooseSettingsFile(appDir, user, false, canWrite), primary);
  // Not writable and nothing on disk: the per-user file both ways.
  writable.clear();
  EXPECT_EQ(chooseSettingsFile(appDir, user, true, canWrite), fallback);
  EXPECT_EQ(chooseSettingsFile(appDir, user, false, canWrite), fallback);
  // A read-only primary file is still read until a per-user file exists.
  putFile(primary, "editfontsize=14\n");
  EXPECT_EQ(chooseSettingsFile(appDir, user, false, canWrite), primary);
  EXPECT_EQ(chooseSettingsFile(appDir, user, true, canWrite), fallback);
  putFile(fallback, "path=/p.frq\n");
  // The primary file is still there, but the per-user file now holds what was last written, so
  // reading has to prefer it.
  EXPECT_EQ(chooseSettingsFile(appDir, user, false, canWrite), fallback);
}

TEST(AppPaths, CanWriteFileLooksAtTheFolderBeforeTheBackslash) {
  TempFolder folder;
  EXPECT_TRUE(canWriteFile(folder / "tool\\vorn.cfg"));           // absent, folder writable
  EXPECT_FALSE(canWriteFile(folder / "missing/tool\\vorn.cfg"));  // no such folder
  EXPECT_FALSE(canWriteFile(folder.path()));                      // a folder is no file
  // Root is not bound by the folder's permission bits, so the check would fail when run as root.
  if (::geteuid() != 0) {
    ::chmod(folder.path().c_str(), 0555);
    EXPECT_FALSE(canWriteFile(folder / "tool\\vorn.cfg"));
  }
}

}  // namespace
