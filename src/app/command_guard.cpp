// What the main window does around every command: it counts the commands
// under way (a question or a wait inside one can let another event through),
// holds a close request back until they end, greys what would disturb a
// command that holds the generator, and catches an exception that escapes a
// handler so that the window and its text survive it.
#include <wx/statusbr.h>

#include <cstdio>
#include <new>
#include <stdexcept>
#include <string>

#include "app/command_ids.h"
#include "app/my_frame.h"
#include "app/recent_files_menu.h"
#include "common/prompts.h"

namespace {

// Commands that talk to the generator, or replace the editor's text: never
// started while another command holds the generator.
bool disturbsARunningCommand(int id) {
  switch (id) {
    case ID_RUN:
    case ID_RUN_STAND_ALONE:
    case ID_COPY_TO_RIRE:
    case ID_COPY_TO_AUTORUN:
    case ID_DELETE_AUTORUN:
    case ID_UPGRADE_FIRMWARE:
    case ID_DEVICE_INFO:
    case ID_KEYPAD_STATUS:
    case ID_PROPERTIES:
    case ID_NEW:
    case ID_OPEN:
    case ID_GRS_HITS:
      return true;
    default:
      return false;
  }
}

}  // namespace

bool MyFrame::ProcessEvent(wxEvent& event) {
  if (event.GetEventType() != wxEVT_MENU) return wxFrame::ProcessEvent(event);
  // A new action: the note of the last one goes.
  if (commandDepth == 0) clearActionNote();
  ++commandDepth;
  bool handled = true;
  std::string escaped;
  try {
    handled = wxFrame::ProcessEvent(event);
  } catch (const std::bad_alloc&) {
    escaped = "there was not enough memory for it";
  } catch (const std::exception& e) {
    escaped = e.what();
  } catch (...) {
    escaped = "an unknown failure";
  }
  // Reported while the count still covers the command: a close request that
  // comes during the message waits too.
  if (!escaped.empty()) reportEscapedException(escaped);
  --commandDepth;
  if (commandDepth < deviceClaimDepth) deviceClaimDepth = 0;
  if (commandDepth == 0 && closeHeld) CallAfter(&MyFrame::carryOutHeldClose);
  return handled;
}

void MyFrame::onCommandUpdate(wxUpdateUIEvent& event) {
  event.Enable(!(commandHoldsDevice() && disturbsARunningCommand(event.GetId())));
}

void MyFrame::onRecentFilesUpdate(wxUpdateUIEvent& event) {
  // Opening one replaces the editor's text, as Open does.
  event.Enable(recentFiles && !recentFiles->files().paths().empty() && !commandHoldsDevice());
}

void MyFrame::holdClose() {
  closeHeld = true;
  if (GetStatusBar()) SetStatusText("Vorn closes when the current command ends", 0);
}

void MyFrame::noteCloseKey() {
  // Outside a command the key reaches Exit through the menu's accelerator.
  if (commandDepth > 0 && !askingToExit) holdClose();
}

void MyFrame::carryOutHeldClose() {
  // A command that started meanwhile carries it out when it ends.
  if (commandDepth > 0 || !closeHeld) return;
  closeHeld = false;
  if (endingSignal != 0) {
    endOnSignal(endingSignal);
    return;
  }
  Close(false);
}

void MyFrame::reportEscapedException(const std::string& what) {
  const bool kept = keepUnsavedText();
  prompts::inform("The command could not finish: " + what + "." +
                      (kept ? "\nThe program text stays in the editor, and a copy is kept in " +
                                  recoveryFileName() + "."
                            : std::string()),
                  "Error", prompts::Icon::Error);
}
