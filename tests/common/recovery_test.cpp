// The recovery files of unsaved text (one per ending, the user's alone, never
// through a link), the notes of saves cut short (a save killed in the middle
// of rewriting a hard-linked file), and the text of settings files made safe
// for the toolkit's configuration class.
#include "common/recovery.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <string>

#include "../shared/temp_folder.h"
#include "common/private_files.h"
#include "common/settings_text.h"
#include "common/text_file.h"

namespace {

mode_t modeOf(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
  return st.st_mode & 07777;
}

TEST(Recovery, KeptTextComesBackAsItWas) {
  TempFolder folder;
  const std::string state = folder / "state/vorn";
  EXPECT_TRUE(findRecoveredTexts(state).empty());

  RecoveredText kept;
  kept.text = std::string("caf\xC3\xA9\r\nlast line without end\n\n--\n", 31);
  kept.programPath = "/a folder/p.frq";
  kept.encoding = TextEncoding::Latin1;
  std::string error;
  ASSERT_TRUE(keepRecoveredText(state, kept, error)) << error;
  std::vector<RecoveredText> found = findRecoveredTexts(state);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].text, kept.text);
  EXPECT_EQ(found[0].programPath, kept.programPath);
  EXPECT_EQ(found[0].encoding, TextEncoding::Latin1);
  EXPECT_EQ(found[0].keptAt.size(), 16u);
  EXPECT_EQ(found[0].file, kept.file);
  dropRecoveredText(found[0]);
  EXPECT_TRUE(findRecoveredTexts(state).empty());

  // A path that would break its line is not named; the text is kept.
  kept.programPath = "/x\nencoding: latin1";
  kept.encoding = TextEncoding::Utf8;
  ASSERT_TRUE(keepRecoveredText(state, kept, error)) << error;
  found = findRecoveredTexts(state);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].programPath, "");
  EXPECT_EQ(found[0].encoding, TextEncoding::Utf8);
  dropRecoveredText(found[0]);

  // A file that is not one is left alone.
  putFile(oldRecoveryFile(state), "something else");
  EXPECT_TRUE(findRecoveredTexts(state).empty());
  EXPECT_EQ(fileBytes(oldRecoveryFile(state)), "something else");
}

// Each ending keeps its own file: a second one (another window's, or a later
// crash) never replaces the first, and the file an earlier version kept under
// its one name is still found. The newest comes first.
TEST(Recovery, EachEndingKeepsItsOwnFile) {
  TempFolder folder;
  const std::string state = folder / "state/vorn";
  std::filesystem::create_directories(state);
  putFile(oldRecoveryFile(state),
          "vorn unsaved text 1\npath: /old.frq\nencoding: utf8\nkept: 2024-01-02 03:04\n\nold\n");
  std::filesystem::last_write_time(
      oldRecoveryFile(state),
      std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
  std::string error;
  RecoveredText first, second;
  first.text = "first window\n";
  second.text = "second window\n";
  second.programPath = "/p.frq";
  ASSERT_TRUE(keepRecoveredText(state, first, error)) << error;
  ASSERT_TRUE(keepRecoveredText(state, second, error)) << error;
  EXPECT_NE(first.file, second.file);
  // Made the same second: told apart by the count.
  std::filesystem::last_write_time(
      second.file, std::filesystem::last_write_time(first.file) + std::chrono::seconds(1));

  const std::vector<RecoveredText> found = findRecoveredTexts(state);
  ASSERT_EQ(found.size(), 3u);
  EXPECT_EQ(found[0].text, "second window\n");
  EXPECT_EQ(found[0].programPath, "/p.frq");
  EXPECT_EQ(found[1].text, "first window\n");
  EXPECT_EQ(found[2].text, "old\n");
  EXPECT_EQ(found[2].programPath, "/old.frq");
  EXPECT_EQ(found[2].keptAt, "2024-01-02 03:04");
  EXPECT_EQ(found[2].file, oldRecoveryFile(state));
}

// What holds a user's text is the user's alone: files 0600 in a folder 0700,
// a folder of the user's that is open to others tightened (the mode bits are
// checked: root reads anything). The notes of saves cut short too.
TEST(Recovery, KeptTextAndNotesAreTheUsersAlone) {
  TempFolder folder;
  const mode_t mask = ::umask(0);  // nothing taken away: the modes are the code's own
  const std::string made = folder / "made/state/vorn";
  const std::string open = folder / "open";
  std::filesystem::create_directories(open);
  ::chmod(open.c_str(), 0755);
  std::string error;
  for (const std::string& state : {made, open}) {
    SCOPED_TRACE(state);
    RecoveredText kept;
    kept.text = "secret\n";
    ASSERT_TRUE(keepRecoveredText(state, kept, error)) << error;
    EXPECT_EQ(modeOf(state), 0700u);
    EXPECT_EQ(modeOf(kept.file), 0600u);
  }
  EXPECT_EQ(modeOf(folder / "made/state"), 0700u);

  const std::string notes = folder / "notes";
  std::filesystem::create_directories(notes);
  ::chmod(notes.c_str(), 0777);
  const std::string path = folder / "p.frq";
  putFile(path, "old");
  std::filesystem::create_hard_link(path, folder / "link.frq");
  // A save over a hard-linked file writes a note while it runs.
  setSaveNoteFolder(notes);
  ASSERT_TRUE(writeFileBytes(path, "new", error)) << error;
  setSaveNoteFolder("");
  ::umask(mask);
  EXPECT_EQ(modeOf(notes), 0700u);
}

// A link planted in the folder is never written through, nor read: at the
// names a keep would take (its target stays as it was, a dangling one makes
// nothing), and among the kept texts (not offered).
TEST(Recovery, LinksInTheFolderAreNeverFollowed) {
  TempFolder folder;
  const std::string state = folder / "state";
  const std::string target = folder / "target";
  putFile(target, "the target\n");
  std::string error;
  ASSERT_TRUE(makePrivateFolder(state, error)) << error;
  std::filesystem::create_symlink(target, state + "/taken");
  std::filesystem::create_symlink(folder / "nothing", state + "/dangling");
  for (const char* name : {"taken", "dangling"})
    EXPECT_EQ(writeNewPrivateFile(state, name, "written\n", error), NewFile::NameTaken) << name;
  EXPECT_EQ(fileBytes(target), "the target\n");
  EXPECT_FALSE(std::filesystem::exists(folder / "nothing"));

  // Links at the names the next keeps would take, this second and the next.
  RecoveredText kept;
  kept.text = "mine\n";
  ASSERT_TRUE(keepRecoveredText(state, kept, error)) << error;
  const std::string name = kept.file.substr(state.size() + 1);
  const std::string process = "-" + std::to_string(::getpid()) + "-";
  const std::size_t at = name.find(process);
  ASSERT_NE(at, std::string::npos) << name;
  const unsigned count = static_cast<unsigned>(std::stoul(name.substr(at + process.size())));
  const std::time_t now = std::time(nullptr);
  for (std::time_t second = now; second <= now + 2; ++second) {
    std::tm parts{};
    ::localtime_r(&second, &parts);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &parts);
    for (unsigned n = count + 1; n <= count + 20; ++n) {
      std::filesystem::create_symlink(
          target, state + "/unsaved-text-" + stamp + process + std::to_string(n));
    }
  }
  RecoveredText next;
  next.text = "next\n";
  ASSERT_TRUE(keepRecoveredText(state, next, error)) << error;
  EXPECT_EQ(fileBytes(target), "the target\n");
  EXPECT_FALSE(std::filesystem::is_symlink(next.file));
  // The links are no kept texts, though their target looks like one.
  putFile(target, fileBytes(kept.file));
  const std::vector<RecoveredText> found = findRecoveredTexts(state);
  ASSERT_EQ(found.size(), 2u);
  for (const RecoveredText& text : found) EXPECT_FALSE(std::filesystem::is_symlink(text.file));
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
  EXPECT_EQ(modeOf(saves[0].note), 0600u);
  EXPECT_EQ(modeOf(notes), 0700u);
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
