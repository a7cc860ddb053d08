// The editor's commands reached by keys.
#include "app/editor_commands.h"

#include <wx/stc/stc.h>

#include "app/command_ids.h"
#include "app/find_bar.h"

void bindEditorCommands(wxWindow* window, wxStyledTextCtrl* editor,
                        const std::function<FindBar*()>& findBar) {
  window->Bind(
      wxEVT_MENU, [findBar](wxCommandEvent&) { findBar()->open(false); }, ID_FIND);
  window->Bind(
      wxEVT_MENU, [findBar](wxCommandEvent&) { findBar()->open(true); }, ID_REPLACE);
  window->Bind(
      wxEVT_MENU, [findBar](wxCommandEvent&) { findBar()->find(SearchDirection::Forward); },
      ID_FIND_NEXT);
  window->Bind(
      wxEVT_MENU, [findBar](wxCommandEvent&) { findBar()->find(SearchDirection::Backward); },
      ID_FIND_PREVIOUS);
  // Not while a run has made the program read-only.
  window->Bind(
      wxEVT_MENU,
      [editor](wxCommandEvent&) {
        if (editor->IsEditable() && editor->CanUndo()) editor->Undo();
      },
      ID_UNDO);
  window->Bind(
      wxEVT_MENU,
      [editor](wxCommandEvent&) {
        if (editor->IsEditable() && editor->CanRedo()) editor->Redo();
      },
      ID_REDO);
}
