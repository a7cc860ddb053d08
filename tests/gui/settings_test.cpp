// The settings files as the window reads and writes them: a read-only primary
// file under the per-user one, and the file of the old name.
#include "app/settings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "../shared/temp_folder.h"

namespace {

// The per-user settings folder is the test's own ($HOME).
struct SettingsTest : ::testing::Test {
  TempFolder folder;
  std::string savedHome;
  std::string app, primary, user;

  void SetUp() override {
    const char* home = std::getenv("HOME");
    savedHome = home ? home : "";
    std::filesystem::create_directories(folder / "home");
    std::filesystem::create_directories(folder / "app");
    ::setenv("HOME", (folder / "home").c_str(), 1);
    app = folder / "app";
    primary = app + "/vorn.cfg";
    user = folder / "home/vorn.cfg";
  }
  void TearDown() override { ::setenv("HOME", savedHome.c_str(), 1); }

  struct Values {
    int fontSize = 0;
    wxString serial, path, dir = "unset";
  };
  Values read(bool primaryWritable) {
    Settings settings(wxString::FromUTF8(app), false,
                      [&](const std::string& p) { return primaryWritable || p != primary; });
    Values v;
    settings.read("editfontsize", v.fontSize);
    settings.read("usbSerial", v.serial);
    settings.read("path", v.path);
    settings.read("dir", v.dir);
    return v;
  }
};

TEST_F(SettingsTest, PerUserValuesLieOverAReadOnlyPrimaryFile) {
  const std::string primaryText = "editfontsize=14\nusbSerial=QZ0001\npath=/a.frq\n";
  putFile(primary, primaryText);
  putFile(user, "usbserial=QZ0002\npath=/b.frq\n");
  const Values v = read(false);
  EXPECT_EQ(v.fontSize, 14);
  EXPECT_EQ(v.serial, "QZ0002");  // the per-user key wins whatever its case
  EXPECT_EQ(v.path, "/b.frq");
  EXPECT_EQ(v.dir, "unset");

  // Writes go to the per-user file; the primary one stays as it was.
  {
    Settings settings(wxString::FromUTF8(app), true,
                      [&](const std::string& p) { return p != primary; });
    settings.write("dir", "/d");
    EXPECT_EQ(settings.fileName(), user);
  }
  EXPECT_EQ(fileBytes(primary), primaryText);
  EXPECT_EQ(fileBytes(user), "usbserial=QZ0002\npath=/b.frq\ndir=/d\n");

  // A writable primary file is read alone: what is written there counts.
  EXPECT_EQ(read(true).path, "/a.frq");
}

// Settings of earlier versions, in the file "app\vorn.cfg" beside the
// application folder, are read while app/vorn.cfg is absent, and the first
// write to the new name keeps them.
TEST_F(SettingsTest, TheOldFileNameIsReadAndCarriedOver) {
  const std::string old = folder / "app\\vorn.cfg";
  putFile(old, "editfontsize=14\nusbSerial=QZ0001\n");
  EXPECT_EQ(read(true).fontSize, 14);
  {
    Settings settings(wxString::FromUTF8(app), true);
    settings.write("path", "/p.frq");
  }
  EXPECT_EQ(fileBytes(primary), "editfontsize=14\nusbSerial=QZ0001\npath=/p.frq\n");
  EXPECT_EQ(fileBytes(old), "editfontsize=14\nusbSerial=QZ0001\n");
  const Values v = read(true);
  EXPECT_EQ(v.fontSize, 14);
  EXPECT_EQ(v.serial, "QZ0001");
  EXPECT_EQ(v.path, "/p.frq");
}

}  // namespace
