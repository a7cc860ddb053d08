// The program file the window edits: its name, path and folder, how its text
// was encoded, what it was on disk when loaded or last saved, and whether the
// text holds unsaved edits. The text itself lives in the editor, reached
// through ProgramText; the file loads into it and saves from it. No toolkit
// code here: the window tells the user what these operations report.
#pragma once

#include <string>

#include "common/text_file.h"

// The text a program file is loaded into and saved from (the editor).
class ProgramText {
 public:
  virtual ~ProgramText() = default;
  // The text as UTF-8.
  virtual std::string utf8Text() = 0;
  // Takes a new text, unmodified, as loading does; false (and the text, its
  // unsaved state and its caret as they were) when it cannot hold it whole.
  virtual bool holdText(const std::string& utf8) = 0;
  // Whether the text changed since it was last taken or marked saved (an undo
  // back to that point leaves it unchanged).
  virtual bool isModified() const = 0;
  virtual void markSaved() = 0;
  // Changed, whatever its history says (a text that is in no file yet).
  virtual void markModified() = 0;
};

class ProgramFile {
 public:
  explicit ProgramFile(ProgramText& text) : text_(text) {}

  // The file's name, its folder (where Open and Save As start) and its path,
  // UTF-8. The name and folder are remembered apart from the path: the folder
  // stays when the text leaves its file, and both come back from the settings
  // as they were written.
  const std::string& name() const { return name_; }
  const std::string& folder() const { return folder_; }
  const std::string& path() const { return path_; }
  TextEncoding encoding() const { return encoding_; }

  // The names as the settings kept them.
  void restore(const std::string& name, const std::string& folder, const std::string& path);
  // The text belongs to the file at path from now on: name, folder and path follow it.
  void adopt(const std::string& path);
  // Names the file to load at start, in the given folder; its name stays as it was.
  void aimAt(const std::string& path, const std::string& folder);
  // The text is in no file (its folder stays).
  void forget();

  // Loads the file at path into the text (the names stay: adopt follows a
  // load). On failure (the file cannot be read, or the text cannot hold it
  // whole, such as one with a zero byte) returns false with the user's
  // message and changes nothing.
  bool load(const std::string& path, std::string& message);
  // Writes the text to path in its encoding (UTF-8 when that one cannot hold
  // it) and marks it saved; on failure returns false with the user's message.
  bool save(const std::string& path, std::string& message);
  // A new, empty text in no file, written as UTF-8.
  void startNew();
  // A text that is in no file yet (GRS Hits): unsaved, written as UTF-8.
  // False when the text cannot hold it.
  bool takeUnnamedText(const std::string& utf8);
  // A text kept from an earlier run: the user's unsaved edit of the file at
  // path (empty: of a new program), written in encoding. False (nothing
  // changed) when the text cannot hold it.
  bool takeKeptText(const std::string& utf8, const std::string& path, TextEncoding encoding);

  // Whether the text changed since it was last loaded, saved or created.
  bool hasUnsavedEdits() const { return text_.isModified(); }
  // Whether the file at path is there but is no longer what was loaded or
  // last saved here (another program changed or replaced it).
  bool changedOnDisk() const;
  // The window title without the unsaved mark: "Vorn", or the path and " - Vorn".
  std::string titleBase() const;
  // The question before unsaved edits are dropped, named after the file Save writes.
  std::string saveQuestion() const;

 private:
  ProgramText& text_;
  std::string name_, folder_, path_;
  // A text that never had a file is written as UTF-8, so it reads back as written.
  TextEncoding encoding_ = TextEncoding::Utf8;
  FileStamp diskStamp_;
};
