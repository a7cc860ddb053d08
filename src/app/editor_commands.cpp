// The editor's commands reached by keys.
#include "app/editor_commands.h"

#include <wx/stc/stc.h>
#include <wx/textctrl.h>

#include "app/command_ids.h"
#include "app/find_bar.h"

namespace {

// The text that the clipboard commands act on: a field of the find bar when
// it has the keyboard focus (the menus' keys reach the window before the
// field), else the program.
wxTextEntryBase* focusedText(wxStyledTextCtrl* editor) {
  if (auto* field = dynamic_cast<wxTextCtrl*>(wxWindow::FindFocus())) return field;
  return editor;
}

}  // namespace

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
  // A program made read-only by a run takes nothing: the editor refuses the
  // change itself (Cut then only copies).
  window->Bind(
      wxEVT_MENU, [editor](wxCommandEvent&) { focusedText(editor)->Cut(); }, ID_CUT);
  window->Bind(
      wxEVT_MENU, [editor](wxCommandEvent&) { focusedText(editor)->Copy(); }, ID_COPY);
  window->Bind(
      wxEVT_MENU, [editor](wxCommandEvent&) { focusedText(editor)->Paste(); }, ID_PASTE);
  window->Bind(
      wxEVT_MENU, [editor](wxCommandEvent&) { focusedText(editor)->SelectAll(); }, ID_SELECT_ALL);
}
