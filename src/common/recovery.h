// What survives a window that ends without the user saving: the editor's
// unsaved text, kept in a recovery file when the process is told to end (a
// signal, a lost display) or a command fails unexpectedly, and offered back
// at the next start; and the notes of saves rewritten in place whose backup
// copy is still on disk because the save was cut short. Both live in the
// per-user state folder. No toolkit code here; texts are UTF-8.
#pragma once

#include <string>
#include <vector>

#include "common/text_file.h"

// The per-user folder of this state: $XDG_STATE_HOME/vorn, else
// $HOME/.local/state/vorn; empty when neither variable is set.
std::string stateFolder();

struct RecoveredText {
  std::string text;                            // the editor's text, UTF-8
  std::string programPath;                     // the file it belongs to; empty for a new program
  TextEncoding encoding = TextEncoding::Utf8;  // how Save would write it
  std::string keptAt;                          // when it was kept, local time "YYYY-MM-DD HH:MM"
};

// The recovery file in folder.
std::string recoveryFile(const std::string& folder);

// Keeps the text in the recovery file of folder (made when missing),
// replacing an earlier one. keptAt is filled in here.
bool keepRecoveredText(const std::string& folder, RecoveredText text, std::string& error);

// Reads the recovery file of folder; false when there is none or it is not
// one (a damaged file is left alone).
bool findRecoveredText(const std::string& folder, RecoveredText& text);

// Removes the recovery file of folder.
void dropRecoveredText(const std::string& folder);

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
