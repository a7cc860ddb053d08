// What survives a window that ends without the user saving: the editor's
// unsaved text, kept in a recovery file when the process is told to end (a
// signal, a lost display) or a command fails unexpectedly, and offered back
// at the next start; and the notes of saves rewritten in place whose backup
// copy is still on disk because the save was cut short. Both live in the
// per-user state folder, which only its owner can enter; every recovery file
// is the user's alone and new: each ending keeps its own, and none replaces
// another. No toolkit code here; texts are UTF-8.
#pragma once

#include <string>
#include <vector>

// stateFolder: where this state lives.
#include "common/app_folders.h"
#include "common/text_file.h"

struct RecoveredText {
  std::string text;                            // the editor's text, UTF-8
  std::string programPath;                     // the file it belongs to; empty for a new program
  TextEncoding encoding = TextEncoding::Utf8;  // how Save would write it
  std::string keptAt;                          // when it was kept, local time "YYYY-MM-DD HH:MM"
  std::string file;                            // the recovery file that holds it
};

// The one recovery file of earlier versions, which each ending replaced: still
// found and offered.
std::string oldRecoveryFile(const std::string& folder);

// Keeps the text in a new recovery file of folder (made, mode 0700, when
// missing): a name of its own, mode 0600, never an existing file. keptAt and
// file are filled in.
bool keepRecoveredText(const std::string& folder, RecoveredText& text, std::string& error);

// The recovery files of folder, the newest first; a file that is not one (or
// a link) is left alone.
std::vector<RecoveredText> findRecoveredTexts(const std::string& folder);

// Removes the recovery file the text came from.
void dropRecoveredText(const RecoveredText& text);

// A save rewritten in place that did not finish: the file it rewrote and the
// copy of its former text.
struct InterruptedSave {
  std::string note;    // the note itself, removed with dropInterruptedSave
  std::string target;  // the file being saved
  std::string backup;  // its former text
};

// The notes in folder whose backup still exists; notes whose backup is gone
// are removed.
std::vector<InterruptedSave> findInterruptedSaves(const std::string& folder);
void dropInterruptedSave(const InterruptedSave& save);

// Puts the backup's bytes back into the file it was made of, then removes the
// backup. False (and error) when that failed; the backup then stays.
bool restoreInterruptedSave(const InterruptedSave& save, std::string& error);
