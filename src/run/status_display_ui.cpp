// Labels, page, selection and caret of the run status display.
#include "run/status_display_ui.h"

#include <wx/notebook.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>

void WxDisplayControls::attach(wxStaticText* stateLabel, wxStaticText* errorLabel,
                               wxStaticText* timeLabel, wxStaticText* rowA, wxStaticText* rowB,
                               wxStaticText* rowC, wxStaticText* rowD, wxStaticText* rowE,
                               wxStaticText* rowF, wxNotebook* book, wxTextCtrl* programEditor) {
  wxStaticText* const all[9] = {stateLabel, errorLabel, timeLabel, rowA, rowB,
                                rowC,       rowD,       rowE,      rowF};
  std::copy(std::begin(all), std::end(all), labels);
  notebook = book;
  editor = programEditor;
}

void WxDisplayControls::setLabel(DisplayLabel label, const std::string& text) {
  wxStaticText* control = labels[static_cast<int>(label)];
  if (!control) return;
  ++labelSets;
  // Single-byte texts from the generator; no "&" is a mnemonic here.
  control->SetLabelText(wxString(text.data(), wxConvISO8859_1, text.size()));
  // The label keeps its whole text on one line: its page is laid out anew
  // once the batch of changes is over.
  control->InvalidateBestSize();
  wxWindow* page = control->GetParent();
  for (wxWindow*& slot : changedPages) {
    if (slot == page) break;
    if (!slot) {
      slot = page;
      break;
    }
  }
}

void WxDisplayControls::finishChanges() {
  for (wxWindow*& page : changedPages) {
    if (page) page->Layout();
    page = nullptr;
  }
}

void WxDisplayControls::showPage(int index) {
  if (notebook && index >= 0 && static_cast<size_t>(index) < notebook->GetPageCount())
    notebook->SetSelection(static_cast<size_t>(index));
}

long WxDisplayControls::editorPosition(long characters) const {
  // The text control counts one position per character, line ends included,
  // as the line table does; only the text's end bounds it.
  return std::clamp(characters, 0L, static_cast<long>(editor->GetLastPosition()));
}

void WxDisplayControls::selectInEditor(long from, long to) {
  if (!editor) return;
  from = editorPosition(from);
  to = editorPosition(to);
  // A line that ends in "\r\n" is selected without its carriage return.
  if (to > from && editor->GetRange(to - 1, to) == "\r") --to;
  editor->SetSelection(from, to);
}

void WxDisplayControls::setEditorEditable(bool editable) {
  if (editor) editor->SetEditable(editable);
}

void WxDisplayControls::placeEditorCaret(long position) {
  if (!editor) return;
  editor->SetFocusFromKbd();
  editor->SetInsertionPoint(editorPosition(position));
}
