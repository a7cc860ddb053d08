// The settings read without the toolkit (vornctl's way; the window's reads
// are held against it in the GUI tests): which files, which serial number
// counts, and where the per-user folder is.
#include "common/settings_text.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "../shared/temp_folder.h"
#include "common/app_paths.h"

namespace {

TEST(SettingsText, ASerialNumberCountsWhenLongerThanTwoCharacters) {
  const struct {
    std::string value, chosen;
  } cases[] = {
      {"", ""},
      {"Q", ""},
      {"QZ", ""},
      {"QZ1", "QZ1"},
      {"\xc3\xa9\xc3\xa9", ""},  // two characters in four bytes
      {"QZ\xc3\xa9", "QZ\xc3\xa9"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.value));
    EXPECT_EQ(chosenSerialNumber(c.value), c.chosen);
  }
}

// The per-user file over the primary one; a file that is missing, or that
// is a folder, costs nothing.
TEST(SettingsText, LaterFilesWin) {
  TempFolder folder;
  putFile(folder / "a.cfg", "address=tcp://a:1\nusbSerial=QZ1\n");
  putFile(folder / "b.cfg", "address=tcp://b:2\n");
  std::string value;
  EXPECT_TRUE(readSettingsValue(
      {folder / "a.cfg", folder / "gone", folder.path(), folder / "b.cfg"}, "address", value));
  EXPECT_EQ(value, "tcp://b:2");
  EXPECT_TRUE(readSettingsValue({folder / "a.cfg", folder / "b.cfg"}, "usbserial", value));
  EXPECT_EQ(value, "QZ1");
  value = "kept";
  EXPECT_FALSE(readSettingsValue({folder / "b.cfg"}, "usbSerial", value));
  EXPECT_EQ(value, "kept");
}

// As the toolkit's own per-user folder: $HOME, even when it names no folder;
// an empty one is the root; without one, the password database's entry.
TEST(SettingsText, ThePerUserFolderIsTheHomeFolder) {
  const char* saved = std::getenv("HOME");
  const std::string home = saved ? saved : "";
  ::setenv("HOME", "/no/such/home", 1);
  EXPECT_EQ(userConfigFolder(), "/no/such/home");
  ::setenv("HOME", "", 1);
  EXPECT_EQ(userConfigFolder(), "/");
  ::unsetenv("HOME");
  EXPECT_FALSE(userConfigFolder().empty());
  if (saved) ::setenv("HOME", home.c_str(), 1);
}

}  // namespace
