// The settings files as the window reads and writes them: a read-only primary
// file under the per-user one, the file of the old name, a named pipe in a
// file's place, and a line that is not UTF-8.
#include "app/settings.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <wx/log.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "../shared/temp_folder.h"
#include "../time_bounds.h"
#include "common/settings_text.h"
#include "scripted_prompter.h"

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

// A write reads the file afresh and changes only the keys written: what
// another program put there while the settings were open stays.
TEST_F(SettingsTest, AWriteKeepsWhatAnotherProgramWroteMeanwhile) {
  putFile(primary, "usbserial=QZ0001\npath=/a.frq\n");
  {
    Settings settings(wxString::FromUTF8(app), true);
    // Meanwhile (a choice dialog is up) another program changes the file.
    putFile(primary, "usbserial=QZ0001\npath=/a.frq\neditfontsize=14\nother=kept\n");
    settings.write("usbserial", "QZ0002");
  }
  EXPECT_EQ(fileBytes(primary), "usbserial=QZ0002\npath=/a.frq\neditfontsize=14\nother=kept\n");
  // Nothing written: nothing changes.
  putFile(primary, "by hand=1\n");
  { Settings settings(wxString::FromUTF8(app), true); }
  EXPECT_EQ(fileBytes(primary), "by hand=1\n");
}

// A file that looked writable and is not (here its folder is a regular file,
// which fails for root too, as an immutable folder does): the choice goes to
// the per-user file and is read from there, without a message.
TEST_F(SettingsTest, AFailedWriteFallsBackToThePerUserFile) {
  putFile(folder / "plain", "");
  const std::string blocked = folder / "plain/app";
  {
    Settings settings(wxString::FromUTF8(blocked), true, [](const std::string&) { return true; });
    settings.write("usbserial", "QZ0009");
  }
  EXPECT_EQ(fileBytes(user), "usbserial=QZ0009\n");
  Settings settings(wxString::FromUTF8(blocked), false, [](const std::string&) { return true; });
  wxString serial;
  settings.read("usbSerial", serial);
  EXPECT_EQ(serial, "QZ0009");
}

// Counts what the toolkit logs while it is installed.
struct LogCounter : wxLog {
  LogCounter() { previous = wxLog::SetActiveTarget(this); }
  ~LogCounter() override { wxLog::SetActiveTarget(previous); }
  void DoLogRecord(wxLogLevel, const wxString& text, const wxLogRecordInfo&) override {
    messages.push_back(text.utf8_string());
  }
  wxLog* previous = nullptr;
  std::vector<std::string> messages;
};

// Lines the toolkit cannot parse are ignored without a word, and every value
// is bounded: a 5 MB serial number costs nothing later.
TEST_F(SettingsTest, MalformedLinesAreIgnoredAndValuesBounded) {
  putFile(primary, "=====\npath=/a.frq\nnot a setting\n[broken\ndir=/d\nusbSerial=QZ" +
                       std::string(5u << 20, '7') + "\n");
  std::vector<std::string> logged;
  Values v;
  {
    LogCounter log;
    v = read(true);
    logged = log.messages;
  }
  EXPECT_TRUE(logged.empty()) << logged.front();
  EXPECT_EQ(v.path, "/a.frq");
  EXPECT_EQ(v.dir, "/d");
  EXPECT_EQ(v.serial.length(), MAX_SETTINGS_VALUE_BYTES);
  EXPECT_TRUE(v.serial.StartsWith("QZ777"));
}

// Whoever waits on a named pipe for a writer is let go after a while (a
// writer comes and goes at once), so that a test of a reader that waits
// fails by its time instead of hanging.
class PipeRelease {
 public:
  explicit PipeRelease(std::vector<std::string> pipes)
      : thread([this, pipes] {
          const auto start = std::chrono::steady_clock::now();
          while (!done) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            if (std::chrono::steady_clock::now() - start < std::chrono::seconds(3)) continue;
            for (const std::string& pipe : pipes) {
              const int fd = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
              if (fd >= 0) ::close(fd);
            }
          }
        }) {}
  ~PipeRelease() {
    done = true;
    thread.join();
  }

 private:
  std::atomic<bool> done{false};
  std::thread thread;
};

bool isPipe(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 && S_ISFIFO(st.st_mode);
}

// A named pipe where a settings file would be is passed by as if absent: read
// at once, with the defaults (or the per-user file's values), and never
// written into or replaced: a write goes to the per-user file, and where that
// is a pipe as well, nowhere, without a message.
TEST_F(SettingsTest, ANamedPipeIsPassedByAndNeverWritten) {
  ASSERT_EQ(::mkfifo(primary.c_str(), 0600), 0);
  putFile(user, "usbserial=QZ0002\n");
  PipeRelease release({primary, user});
  ScriptedPrompter prompter;
  const auto start = std::chrono::steady_clock::now();
  Values v = read(true);
  EXPECT_LT(std::chrono::steady_clock::now() - start, timebound::upTo(std::chrono::seconds(1)))
      << "the read waited on the pipe";
  EXPECT_EQ(v.fontSize, 0);
  EXPECT_EQ(v.serial, "QZ0002");
  EXPECT_EQ(v.dir, "unset");

  // Chosen by the real check, and where a test says the pipe can be written.
  for (const bool pipeLooksWritable : {false, true}) {
    SCOPED_TRACE(pipeLooksWritable ? "said writable" : "checked");
    putFile(user, "usbserial=QZ0002\n");
    {
      Settings settings(wxString::FromUTF8(app), true, [&](const std::string& p) {
        return pipeLooksWritable ? true : canWriteFile(p);
      });
      settings.write("path", "/p.frq");
    }
    EXPECT_TRUE(isPipe(primary));
    EXPECT_EQ(fileBytes(user), "usbserial=QZ0002\npath=/p.frq\n");
  }
  EXPECT_EQ(read(false).path, "/p.frq");

  // No application folder: the per-user file is the only one, and a pipe.
  std::filesystem::remove(user);
  ASSERT_EQ(::mkfifo(user.c_str(), 0600), 0);
  {
    Settings settings(wxString(), true);
    wxString serial = "none";
    settings.read("usbSerial", serial);
    EXPECT_EQ(serial, "none");
    settings.write("usbserial", "QZ0003");
  }
  EXPECT_TRUE(isPipe(user));
  EXPECT_TRUE(prompter.asked.empty()) << prompter.asked.front().text;
  EXPECT_LT(std::chrono::steady_clock::now() - start, timebound::upTo(std::chrono::seconds(2)))
      << "a read or a write waited on the pipe";
}

// One line that is not UTF-8 costs only itself: the keys around it are read,
// the toolkit says nothing (no box at start, none after the window is gone),
// and a write changes only the lines of its keys: the undecodable line, and
// every other line as written by hand, stay byte for byte.
TEST_F(SettingsTest, ALineThatIsNotUtf8CostsOnlyItself) {
  const std::string before =
      "editfontsize=14\r\n# caf\xe9\nname=caf\xe9 \xff\n  path = /a.frq\nusbSerial=QZ0001\n"
      "not a setting\n[group]\nkey=\xc3\n";
  putFile(primary, before);
  std::vector<std::string> logged;
  Values v;
  {
    LogCounter log;
    v = read(true);
    {
      Settings settings(wxString::FromUTF8(app), true);
      settings.write("usbserial", "QZ0002");
      settings.write("dir", "/d");
    }
    logged = log.messages;
  }
  EXPECT_TRUE(logged.empty()) << logged.front();
  EXPECT_EQ(v.fontSize, 14);
  EXPECT_EQ(v.path, "/a.frq");
  EXPECT_EQ(v.serial, "QZ0001");
  EXPECT_EQ(fileBytes(primary),
            "editfontsize=14\r\n# caf\xe9\nname=caf\xe9 \xff\n  path = /a.frq\nusbserial=QZ0002\n"
            "dir=/d\nnot a setting\n[group]\nkey=\xc3\n");
  v = read(true);
  EXPECT_EQ(v.fontSize, 14);
  EXPECT_EQ(v.serial, "QZ0002");
  EXPECT_EQ(v.path, "/a.frq");
  EXPECT_EQ(v.dir, "/d");
}

}  // namespace

namespace {

// vornctl reads the settings without the toolkit: for each line it must find
// the value the window finds, or none where the window finds none. Values as
// the window writes them (escapes, quotes around outer blanks, a "$"), keys
// in any case, a key given twice, and lines in a group or a comment.
TEST_F(SettingsTest, WithoutTheToolkitTheSameValuesAreRead) {
  // Also what the window itself writes.
  {
    Settings settings(wxString::FromUTF8(app), true);
    settings.write("written",
                   wxString::FromUTF8(" tab\there \"quoted\" back\\slash\nline \xc3\xa9 "));
  }
  const std::string written = fileBytes(primary);
  const std::vector<std::string> texts = {
      "address=tcp://lab-pc:2000\n",
      "ADDRESS=rfc2217://[::1]:4000\n",
      "address=first\naddress=second\n",
      "address=\"  blanks kept  \"\n",
      "address=a\\tb\\\\c\\\"d\\qe\\\n",
      "address=mid\"quote\n",
      "address=\"open\"quote\"\n",
      "address=$HOME/${USER}/x\n",
      "address  =   spaced   \n",
      "!address=immutable\n",
      "[group]\naddress=in a group\n",
      "# address=comment\n; address=comment\n",
      "address=\n",
      "addresses=other key\n",
      "usbSerial=QZ\xc3\xa9\n",
      written,
  };
  for (const std::string& text : texts) {
    SCOPED_TRACE(testing::PrintToString(text));
    putFile(primary, text);
    for (const char* key : {"address", "usbserial", "written"}) {
      SCOPED_TRACE(key);
      wxString windowValue = "unset";
      {
        Settings settings(wxString::FromUTF8(app));
        settings.read(key, windowValue);
      }
      std::string value = "unset";
      const bool found = readSettingsValue({primary}, key, value);
      EXPECT_EQ(value, windowValue.utf8_string());
      EXPECT_EQ(found, windowValue != "unset");
      EXPECT_EQ(settingsValue(app, folder / "home", key), found ? value : std::string());
    }
  }
}

}  // namespace
