// The application folder, data file look-up and the settings file location.
#include "common/app_paths.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <vector>

#include "../shared/temp_folder.h"

namespace {

TEST(AppPaths, FindAppDir) {
  TempFolder folder;
  std::filesystem::create_directories(folder / "bin");
  putFile(folder / "bin/vorn", "");
  const std::string pathList = "relative/bin::" + folder.path() + "/none:" + folder / "bin";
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
  const auto cwd = std::filesystem::current_path();
  std::filesystem::current_path(folder.path());

  EXPECT_EQ(findDataFile("help/vorn.hhp", appDir), appDir + "/../share/vorn/help/vorn.hhp");
  std::filesystem::create_directories(appDir + "/help");
  putFile(appDir + "/help/vorn.hhp", "beside");
  EXPECT_EQ(findDataFile("help/vorn.hhp", appDir), appDir + "/help/vorn.hhp");
  std::filesystem::create_directories(folder / "help");
  putFile(folder / "help/vorn.hhp", "here");
  EXPECT_EQ(findDataFile("help/vorn.hhp", appDir), "help/vorn.hhp");
  EXPECT_EQ(findDataFile("firmware/vorn.bin", appDir), "");
  EXPECT_EQ(findDataFile("firmware/vorn.bin", ""), "");

  // A named pipe or a device node in an earlier place is passed by: reading
  // it would block, or read what is not the file.
  std::filesystem::create_directories(folder / "firmware");
  std::filesystem::create_directories(appDir + "/firmware");
  ASSERT_EQ(::mkfifo((folder / "firmware/vorn.bin").c_str(), 0600), 0);
  std::filesystem::create_symlink("/dev/null", appDir + "/firmware/vorn.bin");
  EXPECT_EQ(findDataFile("firmware/vorn.bin", appDir), "");
  std::filesystem::create_directories(folder / "prefix/share/vorn/firmware");
  putFile(folder / "prefix/share/vorn/firmware/vorn.bin", "image");
  EXPECT_EQ(findDataFile("firmware/vorn.bin", appDir), appDir + "/../share/vorn/firmware/vorn.bin");
  EXPECT_EQ(dataFileCandidates("firmware", appDir),
            (std::vector<std::string>{"firmware", appDir + "/firmware",
                                      appDir + "/../share/vorn/firmware"}));
  EXPECT_EQ(dataFileCandidates("firmware", ""), std::vector<std::string>{"firmware"});

  std::filesystem::current_path(cwd);
}

TEST(AppPaths, SettingsFileNames) {
  EXPECT_EQ(primarySettingsFile("/opt/tool", "/home/u"), "/opt/tool/vorn.cfg");
  EXPECT_EQ(primarySettingsFile("/", "/home/u"), "/vorn.cfg");
  EXPECT_EQ(primarySettingsFile("", "/home/u"), "/home/u/vorn.cfg");
  EXPECT_EQ(fallbackSettingsFile("/home/u"), "/home/u/vorn.cfg");
  EXPECT_EQ(oldPrimarySettingsFile("/opt/tool", "/home/u"), "/opt/tool\\vorn.cfg");
  EXPECT_EQ(oldPrimarySettingsFile("", "/home/u"), "/home/u/\\vorn.cfg");
}

// Which files are read, in which order, and which one is written, as the files
// on disk and the primary file's writability change.
TEST(AppPaths, SettingsFilesReadAndWritten) {
  TempFolder folder;
  const std::string appDir = folder / "tool";
  const std::string user = folder / "user";
  std::filesystem::create_directories(appDir);
  std::filesystem::create_directories(user);
  const std::string primary = appDir + "/vorn.cfg";
  const std::string old = folder / "tool\\vorn.cfg";  // a file named tool\vorn.cfg in folder
  const std::string fallback = user + "/vorn.cfg";
  using Files = std::vector<std::string>;
  for (const bool writable : {true, false}) {
    SCOPED_TRACE(writable ? "primary writable" : "primary read-only");
    auto canWrite = [&](const std::string& p) { return writable || p != primary; };
    auto reads = [&] { return settingsFilesToRead(appDir, user, canWrite); };
    std::filesystem::remove(primary);
    std::filesystem::remove(old);
    std::filesystem::remove(fallback);
    EXPECT_EQ(chooseSettingsFile(appDir, user, canWrite), writable ? primary : fallback);
    EXPECT_EQ(reads(), Files{});
    // A file of the old name is read while the new one is absent.
    putFile(old, "editfontsize=14\n");
    EXPECT_EQ(reads(), Files{old});
    putFile(primary, "editfontsize=12\n");
    EXPECT_EQ(reads(), Files{primary});
    // The per-user file lies over the primary one only when writes go there.
    putFile(fallback, "path=/p.frq\n");
    EXPECT_EQ(reads(), writable ? Files{primary} : (Files{primary, fallback}));
    std::filesystem::remove(primary);
    EXPECT_EQ(reads(), writable ? Files{old} : (Files{old, fallback}));
  }
  // Without an application folder, the per-user file is the primary one, read once.
  const auto never = [](const std::string&) { return false; };
  EXPECT_EQ(settingsFilesToRead("", user, never), Files{fallback});
  EXPECT_EQ(chooseSettingsFile("", user, never), fallback);
}

TEST(AppPaths, FirstWriteToTheNewNameStartsFromTheOldFile) {
  TempFolder folder;
  const std::string appDir = folder / "tool";
  std::filesystem::create_directories(appDir);
  const std::string primary = appDir + "/vorn.cfg", old = folder / "tool\\vorn.cfg";
  EXPECT_TRUE(carryOverOldSettingsFile(appDir, folder.path()));
  EXPECT_FALSE(std::filesystem::exists(primary)) << "nothing to carry over";
  putFile(old, "usbSerial=QZ1\n");
  EXPECT_TRUE(carryOverOldSettingsFile(appDir, folder.path()));
  EXPECT_EQ(fileBytes(primary), "usbSerial=QZ1\n");
  putFile(primary, "usbSerial=QZ2\n");
  EXPECT_TRUE(carryOverOldSettingsFile(appDir, folder.path()));
  EXPECT_EQ(fileBytes(primary), "usbSerial=QZ2\n") << "an existing new file is kept";
  // An application "folder" that is a regular file takes no copy.
  const std::string plain = folder / "plain";
  putFile(plain, "");
  putFile(plain + "\\vorn.cfg", "usbSerial=QZ3\n");
  EXPECT_FALSE(carryOverOldSettingsFile(plain, folder.path()));
}

TEST(AppPaths, CanWriteFileLooksAtTheFolderBeforeTheBackslash) {
  TempFolder folder;
  EXPECT_TRUE(canWriteFile(folder / "tool\\vorn.cfg"));           // absent, folder writable
  EXPECT_FALSE(canWriteFile(folder / "missing/tool\\vorn.cfg"));  // no such folder
  EXPECT_FALSE(canWriteFile(folder.path()));                      // a folder is no file
  if (::geteuid() != 0) {
    ::chmod(folder.path().c_str(), 0555);
    EXPECT_FALSE(canWriteFile(folder / "tool\\vorn.cfg"));
  }
}

}  // namespace
