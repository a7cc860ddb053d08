// The find bar under the program editor.
#include "app/find_bar.h"

#include <wx/bmpbuttn.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/stc/stc.h>
#include <wx/textctrl.h>

#include <algorithm>

#include "app/tool_art.h"

namespace {

// Both fields are this wide, one above the other; the bar's message takes the rest.
constexpr int FIELD_WIDTH = 160;

// The notes beside the find field, short enough to show whole there.
constexpr char WRAPPED_TOP[] = "Wrapped to the top";
constexpr char WRAPPED_END[] = "Wrapped to the end";
constexpr char READ_ONLY[] = "Read-only: running";
constexpr char NOT_FOUND[] = "Not found";

wxBitmapButton* iconButton(wxWindow* parent, const char* art, const wxString& tip) {
  auto* button = new wxBitmapButton(parent, wxID_ANY, toolBitmap(art));
  button->SetToolTip(tip);
  return button;
}

}  // namespace

FindBar::FindBar(wxWindow* parent, wxStyledTextCtrl* editorControl)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL, "findBar"),
      editor(editorControl) {
  auto* findRow = new wxBoxSizer(wxHORIZONTAL);
  findField = new wxTextCtrl(this, wxID_ANY, "", wxDefaultPosition, wxSize(FIELD_WIDTH, -1), 0,
                             wxDefaultValidator, "findText");
  findField->SetHint("Find");
  findField->SetToolTip("What to find (Ctrl+F)");
  findRow->Add(findField, 0, wxALIGN_CENTER_VERTICAL);
  wxBitmapButton* previous = iconButton(this, "go-up", "Find the previous match (Shift+F3)");
  wxBitmapButton* next = iconButton(this, "go-down", "Find the next match (F3, Enter)");
  findRow->Add(previous, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 2);
  findRow->Add(next, 0, wxALIGN_CENTER_VERTICAL);
  matchCase = new wxCheckBox(this, wxID_ANY, "Match case");
  wholeWord = new wxCheckBox(this, wxID_ANY, "Whole word");
  findRow->Add(matchCase, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 6);
  findRow->Add(wholeWord, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 6);
  messageLabel = new wxStaticText(this, wxID_ANY, "", wxDefaultPosition, wxDefaultSize,
                                  wxST_ELLIPSIZE_END | wxST_NO_AUTORESIZE, "findMessage");
  // Room for the longest note ("1000 replaced" is no longer).
  int noteWidth = 0;
  for (const char* note : {WRAPPED_TOP, WRAPPED_END, READ_ONLY, NOT_FOUND, "10000 replaced"})
    noteWidth = std::max(noteWidth, messageLabel->GetTextExtent(note).x);
  messageLabel->SetMinSize(wxSize(noteWidth + 2, -1));
  findRow->Add(messageLabel, 1, wxALIGN_CENTER_VERTICAL | wxLEFT, 6);
  wxBitmapButton* closeButton = iconButton(this, "window-close", "Close the find bar (Esc)");
  findRow->Add(closeButton, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 2);

  replaceRow = new wxBoxSizer(wxHORIZONTAL);
  replaceField = new wxTextCtrl(this, wxID_ANY, "", wxDefaultPosition, wxSize(FIELD_WIDTH, -1), 0,
                                wxDefaultValidator, "replaceText");
  replaceField->SetHint("Replace with");
  replaceField->SetToolTip("What to put in place of each match (Ctrl+H)");
  replaceRow->Add(replaceField, 0, wxALIGN_CENTER_VERTICAL);
  auto* replaceButton = new wxButton(this, wxID_ANY, "Replace");
  replaceButton->SetToolTip("Replace this match and find the next (Enter)");
  auto* replaceAllButton = new wxButton(this, wxID_ANY, "Replace All");
  replaceAllButton->SetToolTip("Replace every match in the program, as one step to undo");
  replaceRow->Add(replaceButton, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 4);
  replaceRow->Add(replaceAllButton, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 4);
  auto* rows = new wxBoxSizer(wxVERTICAL);
  rows->Add(findRow, 0, wxEXPAND | wxALL, 2);
  rows->Add(replaceRow, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 2);
  SetSizer(rows);
  rows->Show(replaceRow, false);

  previous->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { find(SearchDirection::Backward); });
  next->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { find(SearchDirection::Forward); });
  closeButton->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { close(); });
  replaceButton->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { replace(); });
  replaceAllButton->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { replaceEverything(); });
  findField->Bind(wxEVT_TEXT, &FindBar::onFindText, this);
  // A new rule for matching: what is selected may no longer be a match.
  matchCase->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { say(""); });
  wholeWord->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { say(""); });
  Bind(wxEVT_CHAR_HOOK, &FindBar::onCharHook, this);
}

SearchQuery FindBar::query() const {
  SearchQuery q;
  q.text = findField->GetValue();
  q.matchCase = matchCase->GetValue();
  q.wholeWord = wholeWord->GetValue();
  return q;
}

wxString FindBar::message() const {
  return messageLabel->GetLabel();
}

void FindBar::open(bool withReplace) {
  // A selection within one line is what the user wants to find.
  const wxString selected = editor->GetSelectedText();
  if (!selected.empty() && selected.find_first_of("\r\n") == wxString::npos) {
    findField->ChangeValue(selected);
  }
  showReplaceRow(withReplace);
  if (!IsShown()) {
    Show();
    say("");
  }
  relayout();
  findField->SetFocus();
  findField->SelectAll();
}

void FindBar::close() {
  if (!IsShown()) return;
  Hide();
  relayout();
  editor->SetFocus();
}

void FindBar::find(SearchDirection direction) {
  if (findField->GetValue().empty()) {
    open(replaceRow->AreAnyItemsShown());
    return;
  }
  if (!IsShown()) {
    Show();
    relayout();
  }
  tell(findInEditor(*editor, query(), direction), direction);
}

void FindBar::replace() {
  if (findField->GetValue().empty()) return;
  if (editor->GetReadOnly()) {
    say(READ_ONLY, true);
    return;
  }
  // The first Replace finds the match; the next one replaces it and goes on.
  replaceSelection(*editor, query(), replaceField->GetValue());
  tell(findInEditor(*editor, query(), SearchDirection::Forward), SearchDirection::Forward);
}

void FindBar::replaceEverything() {
  if (findField->GetValue().empty()) return;
  if (editor->GetReadOnly()) {
    say(READ_ONLY, true);
    return;
  }
  const long count = replaceAll(*editor, query(), replaceField->GetValue());
  if (count == 0) {
    say(NOT_FOUND, true);
  } else {
    say(wxString::Format("%ld replaced", count));
  }
}

void FindBar::tell(const SearchOutcome& outcome, SearchDirection direction) {
  if (!outcome.found) {
    say(NOT_FOUND, true);
  } else if (outcome.wrapped) {
    say(direction == SearchDirection::Forward ? WRAPPED_TOP : WRAPPED_END);
  } else {
    say("");
  }
}

void FindBar::say(const wxString& text, bool failure) {
  messageLabel->SetForegroundColour(failure ? wxColour(190, 0, 0) : GetForegroundColour());
  if (messageLabel->GetLabel() != text) messageLabel->SetLabel(text);
  messageLabel->SetToolTip(text);
}

void FindBar::showReplaceRow(bool shown) {
  GetSizer()->Show(replaceRow, shown);
}

void FindBar::relayout() {
  Layout();
  if (GetParent()) GetParent()->Layout();
}

void FindBar::onCharHook(wxKeyEvent& event) {
  const int key = event.GetKeyCode();
  if (key == WXK_ESCAPE && event.GetModifiers() == wxMOD_NONE) {
    close();
    return;
  }
  if ((key == WXK_RETURN || key == WXK_NUMPAD_ENTER) &&
      (event.GetModifiers() & ~wxMOD_SHIFT) == 0) {
    if (FindFocus() == replaceField) {
      replace();
    } else if (FindFocus() == findField) {
      find(event.ShiftDown() ? SearchDirection::Backward : SearchDirection::Forward);
    } else {
      event.Skip();
    }
    return;
  }
  event.Skip();
}

void FindBar::onFindText(wxCommandEvent&) {
  // Found while typed: from the start of the current match, so that it grows.
  if (findField->GetValue().empty()) {
    say("");
    return;
  }
  long from = 0, to = 0;
  editor->GetSelection(&from, &to);
  const SearchOutcome outcome = findFrom(*editor, query(), static_cast<int>(from));
  // The match of what was typed before is no match of what is typed now: left
  // selected, Replace (or Ctrl+H, which takes a selection as what to find)
  // would act on text that nobody searched for. The caret stays where it
  // was, so that the search goes on from there as the query changes.
  if (!outcome.found && from != to) editor->SetSelection(from, from);
  tell(outcome, SearchDirection::Forward);
}
