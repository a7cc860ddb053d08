// The recovery file of unsaved text, the notes of saves cut short (a save
// killed in the middle of rewriting a hard-linked file), and the text of
// settings files made safe for the toolkit's configuration class.
#include "common/recovery.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "../shared/temp_folder.h"
#include "common/settings_text.h"
#include "common/text_file.h"

namespace {

TEST(Recovery, KeptTextComesBackAsItWas) {
  TempFolder folder;
  const std::string state = folder / "state/vorn";
  RecoveredText none;
  EXPECT_FALSE(findRecoveredText(state, none));

  RecoveredText kept;
  kept.text = std::string("caf\xC3\xA9\r\nlast line without end\n\n--\n", 31);
  kept.programPath = "/a folder/p.frq";
  kept.encoding = TextEncoding::Latin1;
  std::string error;
  ASSERT_TRUE(keepRecoveredText(state, kept, error)) << error;
  RecoveredText found;
  ASSERT_TRUE(findRecoveredText(state, found));
  EXPECT_EQ(found.text, kept.text);
  EXPECT_EQ(found.programPath, kept.programPath);
  EXPECT_EQ(found.encoding, TextEncoding::Latin1);
  EXPECT_EQ(found.keptAt.size(), 16u);

  // A path that would break its line is not named; the text is kept.
  kept.programPath = "/x\nencoding: latin1";
  kept.encoding = TextEncoding::Utf8;
  ASSERT_TRUE(keepRecoveredText(state, kept, error)) << error;
  ASSERT_TRUE(findRecoveredText(state, found));
  EXPECT_EQ(found.programPath, "");
  EXPECT_EQ(found.encoding, TextEncoding::Utf8);

  dropRecoveredText(state);
  EXPECT_FALSE(findRecoveredText(state, found));
  // A file that is not one is left alone.
  putFile(recoveryFile(state), "something else");
  EXPECT_FALSE(findRecoveredText(state, found));
  EXPECT_EQ(fileBytes(recoveryFile(state)), "something else");
}

TEST(Recovery, StateFolderFollowsTheEnvironment) {
  const char* state = std::getenv("XDG_STATE_HOME");
  const char* home = std::getenv("HOME");
  const std::string savedState = state ? state : "", savedHome = home ? home : "";
  ::setenv("XDG_STATE_HOME", "/s", 1);
  ::setenv("HOME", "/h", 1);
  EXPECT_EQ(stateFolder(), "/s/vorn");
  ::setenv("XDG_STATE_HOME", "relative", 1);  // not absolute: ignored
  EXPECT_EQ(stateFolder(), "/h/.local/state/vorn");
  ::unsetenv("XDG_STATE_HOME");
  ::unsetenv("HOME");
  EXPECT_EQ(stateFolder(), "");
  if (state) ::setenv("XDG_STATE_HOME", savedState.c_str(), 1);
  if (home) ::setenv("HOME", savedHome.c_str(), 1);
}

// A save that rewrites a hard-linked file in place, killed half-way (here by
// the file-size limit's own signal, exactly at the limit): both links hold
// part of the new text, the backup holds the former one, and the note names
// both, so the next start can say where it is and put it back.
TEST(Recovery, SaveKilledHalfWayLeavesANoteOfItsBackup) {
  TempFolder folder;
  const std::string notes = folder / "state";
  const std::string path = folder / "p.frq";
  const std::string former = "dwell 5\n1000\n";
  putFile(path, former);
  std::filesystem::create_hard_link(path, folder / "link.frq");

  const pid_t child = ::fork();
  if (child == 0) {
    ::signal(SIGXFSZ, SIG_DFL);
    rlimit limit{};
    ::getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = 4096;
    ::setrlimit(RLIMIT_FSIZE, &limit);
    setSaveNoteFolder(notes);
    std::string error;
    writeFileBytes(path, std::string(100000, 'n'), error);
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) << "the save was not cut short";
  EXPECT_EQ(fileBytes(path), std::string(4096, 'n'));
  EXPECT_EQ(fileBytes(folder / "link.frq"), std::string(4096, 'n'));

  const std::vector<InterruptedSave> saves = findInterruptedSaves(notes);
  ASSERT_EQ(saves.size(), 1u);
  EXPECT_EQ(saves[0].target, path);
  EXPECT_EQ(fileBytes(saves[0].backup), former);

  std::string error;
  ASSERT_TRUE(restoreInterruptedSave(saves[0], error)) << error;
  dropInterruptedSave(saves[0]);
  // Both links hold the former text again; the backup and the note are gone.
  EXPECT_EQ(fileBytes(folder / "link.frq"), former);
  EXPECT_FALSE(std::filesystem::exists(saves[0].backup));
  EXPECT_TRUE(findInterruptedSaves(notes).empty());
  EXPECT_TRUE(std::filesystem::is_empty(notes));
}

// A save that finishes leaves neither backup nor note; a note whose backup is
// gone is dropped when read.
TEST(Recovery, FinishedSavesLeaveNoNote) {
  TempFolder folder;
  const std::string notes = folder / "state";
  const std::string path = folder / "p.frq";
  putFile(path, "old");
  std::filesystem::create_hard_link(path, folder / "link.frq");
  setSaveNoteFolder(notes);
  std::string error;
  ASSERT_TRUE(writeFileBytes(path, "new", error)) << error;
  setSaveNoteFolder("");
  EXPECT_TRUE(std::filesystem::is_empty(notes));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 3);

  putFile(notes + "/save-abc123", path + "\n" + folder / "gone" + "\n");
  EXPECT_TRUE(findInterruptedSaves(notes).empty());
  EXPECT_TRUE(std::filesystem::is_empty(notes));
}

// A program file past the limit is refused before anything is read: a sparse
// file of 3 GB takes no room on disk.
TEST(Recovery, HugeProgramFileIsRefusedBeforeItIsRead) {
  TempFolder folder;
  const std::string path = folder / "huge.frq";
  putFile(path, "");
  std::filesystem::resize_file(path, 3ull << 30);
  LoadedText text;
  std::string error;
  EXPECT_FALSE(readTextFile(path, text, error));
  EXPECT_EQ(error, "it has 3.0 GB; a program file can have at most 256.0 MB");
  EXPECT_TRUE(text.utf8.empty());
}

struct SettingsCase {
  const char* name;
  std::string in, out;
};

TEST(SettingsText, KeepsWhatTheToolkitTakesAndDropsTheRest) {
  const std::string longSerial(5u << 20, '7');
  const std::string cut(MAX_SETTINGS_VALUE_BYTES, '7');
  const SettingsCase cases[] = {
      {"plain", "path=/a b.frq\nusbserial=QZ1\n", "path=/a b.frq\nusbserial=QZ1\n"},
      {"blanks around", "  dir = /d  \r\n", "dir=/d\n"},
      {"comments, blank lines and groups", "# c\n\n; d\n[group]\nk=v\n",
       "# c\n\n; d\n[group]\nk=v\n"},
      {"no key", "=====\n=x\n", ""},
      {"no equals sign", "just words\n", ""},
      {"key of two words", "a b=c\n", ""},
      {"broken group", "[open\n[]\n[a]b\n", ""},
      {"control character", std::string("k=a\x01z\n"), ""},
      {"huge value", "usbSerial=" + longSerial + "\n", "usbSerial=" + cut + "\n"},
      {"cut inside a character",
       "k=" + std::string(MAX_SETTINGS_VALUE_BYTES - 1, 'a') + "\xC3\xA9\n",
       "k=" + std::string(MAX_SETTINGS_VALUE_BYTES - 1, 'a') + "\n"},
      {"cut after an escaping backslash",
       "k=" + std::string(MAX_SETTINGS_VALUE_BYTES - 1, 'a') + "\\n\n",
       "k=" + std::string(MAX_SETTINGS_VALUE_BYTES - 1, 'a') + "\n"},
      {"good lines around bad ones", "a=1\n=====\nb=2", "a=1\nb=2\n"},
  };
  for (const SettingsCase& c : cases) EXPECT_EQ(cleanSettingsText(c.in), c.out) << c.name;
  // The file is read up to its bound only.
  EXPECT_LE(cleanSettingsText(std::string(3u << 20, '#')).size(), MAX_SETTINGS_FILE_BYTES + 1);
}

}  // namespace
