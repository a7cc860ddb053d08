// The editor's text when the window ends without the user saving it: kept in
// a recovery file of its own when the process is told to end (a signal, a
// lost display) or a command fails unexpectedly, and offered back at the next
// start, each kept text in turn, together with the backups of saves that were
// cut short.
#include <wx/filename.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/my_frame.h"
#include "app/program_editor.h"
#include "common/file_system.h"
#include "common/prompts.h"
#include "common/recovery.h"
#include "run/ser_poller.h"

bool MyFrame::keepUnsavedText() {
  if (!hasUnsavedEdits()) return false;
  RecoveredText kept;
  kept.text = programEditor->utf8Text();
  kept.programPath = file->path();
  kept.encoding = file->encoding();
  std::string error;
  if (!keepRecoveredText(stateFolder(), kept, error)) {
    std::fprintf(stderr, "vorn: the unsaved text could not be kept in %s: %s\n",
                 stateFolder().c_str(), error.c_str());
    return false;
  }
  // The newer text of this window is kept now: its older copy goes.
  if (!keptTextFile.empty()) removeFile(keptTextFile);
  keptTextFile = kept.file;
  return true;
}

void MyFrame::offerRecovery() {
  const std::string folder = stateFolder();
  for (const InterruptedSave& save : findInterruptedSaves(folder)) {
    const bool restore =
        prompts::confirm("Saving " + save.target +
                             " was cut short, so the file may hold only part of a text.\n"
                             "Its former text is kept in " +
                             save.backup + ".\n\nOK puts the former text back into " + save.target +
                             "; Cancel leaves both files as they are.",
                         "Save Cut Short", prompts::Icon::Warning);
    std::string error;
    if (restore && !restoreInterruptedSave(save, error)) {
      prompts::inform("Could not put the former text back into " + save.target + " (" + error +
                          "). It is still kept in " + save.backup + ".",
                      "Save Cut Short", prompts::Icon::Error);
    }
    dropInterruptedSave(save);
  }
  // Each text kept by an ending of its own, the newest first.
  for (const RecoveredText& kept : findRecoveredTexts(folder)) offerRecoveredText(kept);
}

void MyFrame::offerRecoveredText(const RecoveredText& kept) {
  const std::string whose =
      kept.programPath.empty() ? std::string("a new program") : kept.programPath;
  const prompts::Answer answer = prompts::current().message(
      "Vorn ended on " + kept.keptAt + " before the text of " + whose +
          " was saved, and kept it.\nRestore that text into the editor?",
      "Unsaved Text", prompts::Icon::Warning, prompts::Buttons::RestoreDiscardKeep);
  if (answer == prompts::Answer::Discard) {
    dropRecoveredText(kept);
    return;
  }
  if (answer != prompts::Answer::Ok) return;
  if (!offerToSaveEdits("Unsaved Text")) return;
  if (!file->takeKeptText(kept.text, kept.programPath, kept.encoding)) return;
  showFileTitle();
  dropRecoveredText(kept);
}

void MyFrame::endOnSignal(int signal) {
  if (endingSignal == 0) {
    endingSignal = signal;
    // At once: whatever follows, the text is safe.
    keepUnsavedText();
  }
  // The command's own waits are bounded; it ends first, then the stop goes out.
  if (commandHoldsDevice()) {
    holdClose();
    return;
  }
  shutDown();
  // Whatever question or wait is open: the window ends here, as a process
  // ended by the signal would, after the stop and with its text kept.
  std::fflush(nullptr);
  std::_Exit(128 + signal);
}

void MyFrame::endOnLostDisplay() {
  keepUnsavedText();
  // Nothing may touch a window now. A command that holds the device is cut
  // off where it is: the poller cannot have the device, and a stop sent into
  // its exchange (a firmware transfer) would do harm.
  if (!commandHoldsDevice()) stopPoller();
  std::fflush(nullptr);
  std::_Exit(1);
}
