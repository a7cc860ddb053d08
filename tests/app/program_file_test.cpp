// The program file without a window: loading and saving through a text that
// stands in for the editor, the encoding kept, the unsaved state, what is on
// disk and the names the window shows.
#include "app/program_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "../shared/temp_folder.h"

namespace {

// The editor as the program file sees it: it cannot hold a zero byte.
class TextStandIn : public ProgramText {
 public:
  std::string text;
  bool modified = false;

  std::string utf8Text() override { return text; }
  bool holdText(const std::string& utf8) override {
    if (utf8.find('\0') != std::string::npos) return false;
    text = utf8;
    modified = false;
    return true;
  }
  bool isModified() const override { return modified; }
  void markSaved() override { modified = false; }
  void markModified() override { modified = true; }
  void type(const std::string& more) {
    text += more;
    modified = true;
  }
};

struct ProgramFileTest : ::testing::Test {
  TempFolder folder;
  TextStandIn text;
  ProgramFile file{text};
  std::string message;
};

TEST_F(ProgramFileTest, SaveWritesTheBytesInTheEncodingTheFileHad) {
  struct Case {
    const char* name;
    std::string bytes;  // the file as loaded
    std::string typed;  // UTF-8, added in the editor
    TextEncoding loadedAs;
    std::string saved;  // the file after Save
    TextEncoding savedAs;
  };
  const Case cases[] = {
      {"utf8", "A \xc3\xa9t\xc3\xa9\r\n", "\xc3\xa0", TextEncoding::Utf8,
       "A \xc3\xa9t\xc3\xa9\r\n\xc3\xa0", TextEncoding::Utf8},
      {"latin1", "A \xe9t\xe9\r\n", "\xc3\xa0", TextEncoding::Latin1, "A \xe9t\xe9\r\n\xe0",
       TextEncoding::Latin1},
      // A character Latin-1 has no byte for: the whole file becomes UTF-8.
      {"latin1-euro", "A \xe9t\xe9\n", "\xe2\x82\xac", TextEncoding::Latin1,
       "A \xc3\xa9t\xc3\xa9\n\xe2\x82\xac", TextEncoding::Utf8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = folder / (std::string(c.name) + ".frq");
    putFile(path, c.bytes);
    ASSERT_TRUE(file.load(path, message)) << message;
    EXPECT_EQ(file.encoding(), c.loadedAs);
    text.type(c.typed);
    ASSERT_TRUE(file.save(path, message)) << message;
    EXPECT_EQ(fileBytes(path), c.saved);
    EXPECT_EQ(file.encoding(), c.savedAs);
    // Read back, it is the same text.
    const std::string written = text.text;
    ASSERT_TRUE(file.load(path, message)) << message;
    EXPECT_EQ(text.text, written);
  }
}

TEST_F(ProgramFileTest, UnsavedStateFollowsLoadEditSaveAndNewTexts) {
  const std::string path = folder / "p.frq";
  putFile(path, "1000\n");
  text.type("typed before");
  ASSERT_TRUE(file.load(path, message));
  file.adopt(path);
  EXPECT_FALSE(file.hasUnsavedEdits());
  text.type("2000\n");
  EXPECT_TRUE(file.hasUnsavedEdits());
  ASSERT_TRUE(file.save(path, message));
  EXPECT_FALSE(file.hasUnsavedEdits());

  // Hits of a run: in no file, unsaved, written as UTF-8; the folder stays.
  ASSERT_TRUE(file.takeUnnamedText("3000\n"));
  EXPECT_TRUE(file.hasUnsavedEdits());
  EXPECT_EQ(file.path(), "");
  EXPECT_EQ(file.name(), "");
  EXPECT_EQ(file.folder(), folder.path());
  EXPECT_EQ(file.encoding(), TextEncoding::Utf8);
  EXPECT_EQ(file.titleBase(), "Vorn");
  EXPECT_EQ(file.saveQuestion(), "Save the new program?");

  file.startNew();
  EXPECT_EQ(text.text, "");
  EXPECT_FALSE(file.hasUnsavedEdits());
  EXPECT_EQ(file.path(), "");
}

TEST_F(ProgramFileTest, ChangedOnDiskOnlyWhileTheFileIsThereAndNotAsSavedHere) {
  const std::string path = folder / "p.frq";
  putFile(path, "1000\n");
  ASSERT_TRUE(file.load(path, message));
  file.adopt(path);
  EXPECT_FALSE(file.changedOnDisk());
  putFile(path, "1000\n2000\n");  // another program writes it
  EXPECT_TRUE(file.changedOnDisk());
  ASSERT_TRUE(file.save(path, message));
  EXPECT_FALSE(file.changedOnDisk());
  // A file that vanished is no version Save would drop: Save writes it anew.
  std::filesystem::remove(path);
  EXPECT_FALSE(file.changedOnDisk());
  text.type("3000\n");
  ASSERT_TRUE(file.save(path, message)) << message;
  EXPECT_EQ(fileBytes(path), "1000\n3000\n");
  EXPECT_FALSE(file.changedOnDisk());
}

TEST_F(ProgramFileTest, AFailedLoadOrSaveChangesNothingAndSaysWhy) {
  const std::string path = folder / "p.frq";
  putFile(path, "1000\n");
  ASSERT_TRUE(file.load(path, message));
  file.adopt(path);
  text.type("typed");

  const std::string binary = folder / "b.bin";
  putFile(binary, std::string("10\0"
                              "00",
                              5));
  EXPECT_FALSE(file.load(binary, message));
  EXPECT_EQ(message,
            "Could not open the file " + binary + ": it holds a zero byte (is it a binary file?).");
  const std::string gone = folder / "gone.frq";
  EXPECT_FALSE(file.load(gone, message));
  EXPECT_EQ(message.rfind("Could not open the file " + gone + " (", 0), 0u) << message;
  EXPECT_EQ(text.text, "1000\ntyped");
  EXPECT_TRUE(file.hasUnsavedEdits());
  EXPECT_EQ(file.path(), path);

  const std::string nowhere = folder / "no folder/p.frq";
  EXPECT_FALSE(file.save(nowhere, message));
  EXPECT_EQ(message.rfind("Could not save the file " + nowhere + " (", 0), 0u) << message;
  EXPECT_TRUE(file.hasUnsavedEdits());
  EXPECT_FALSE(std::filesystem::exists(nowhere));
}

TEST_F(ProgramFileTest, NamesFollowTheFileTheTextBelongsTo) {
  file.restore("old.frq", "/progs", "/progs/old.frq");
  EXPECT_EQ(file.saveQuestion(), "Save the changes to old.frq?");
  // The file of the command line: the folder given, the name as it was.
  file.aimAt("/else/p.frq", "/here");
  EXPECT_EQ(file.name(), "old.frq");
  EXPECT_EQ(file.folder(), "/here");
  EXPECT_EQ(file.saveQuestion(), "Save the changes to p.frq?");
  file.adopt("/a folder/b.frq");
  EXPECT_EQ(file.name(), "b.frq");
  EXPECT_EQ(file.folder(), "/a folder");
  EXPECT_EQ(file.path(), "/a folder/b.frq");
  EXPECT_EQ(file.titleBase(), "/a folder/b.frq - Vorn");
  file.forget();
  EXPECT_EQ(file.folder(), "/a folder");
  EXPECT_EQ(file.titleBase(), "Vorn");
}

TEST_F(ProgramFileTest, AKeptTextComesBackAsAnUnsavedEditOfItsFile) {
  const std::string path = folder / "p.frq";
  putFile(path, "A \xe9\n");
  ASSERT_TRUE(file.takeKeptText("1000\n", path, TextEncoding::Latin1));
  EXPECT_EQ(text.text, "1000\n");
  EXPECT_TRUE(file.hasUnsavedEdits());
  EXPECT_EQ(file.path(), path);
  EXPECT_EQ(file.encoding(), TextEncoding::Latin1);
  // The file as it is now is the one the text was an edit of.
  EXPECT_FALSE(file.changedOnDisk());

  EXPECT_FALSE(file.takeKeptText(std::string("\0", 1), "", TextEncoding::Utf8));
  EXPECT_EQ(file.path(), path);
  ASSERT_TRUE(file.takeKeptText("2000\n", "", TextEncoding::Utf8));
  EXPECT_EQ(file.path(), "");
  EXPECT_TRUE(file.hasUnsavedEdits());
}

}  // namespace
