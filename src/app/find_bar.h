// The find bar under the program editor: what to find, match case and whole
// word, previous and next, and on request what to replace it with. It tells
// what it found (or did not) in a line of its own, never in a message box.
#pragma once

#include <wx/panel.h>

#include "app/editor_search.h"

class wxTextCtrl;
class wxCheckBox;
class wxStaticText;
class wxButton;
class wxBitmapButton;
class wxStyledTextCtrl;

class FindBar : public wxPanel {
 public:
  FindBar(wxWindow* parent, wxStyledTextCtrl* editor);

  // Shows the bar (with its replace row when withReplace) and puts the
  // keyboard focus in its find field, filled from a one-line selection.
  void open(bool withReplace);
  // Hides the bar; the editor takes the focus.
  void close();
  // Find next or previous (F3, Shift+F3); opens the bar when it has nothing to find.
  void find(SearchDirection direction);
  void replace();
  void replaceEverything();

  SearchQuery query() const;
  // What the bar tells about the last search, as shown.
  wxString message() const;

  wxTextCtrl* findField = nullptr;
  wxTextCtrl* replaceField = nullptr;
  wxCheckBox* matchCase = nullptr;
  wxCheckBox* wholeWord = nullptr;

 private:
  void say(const wxString& text, bool failure = false);
  void tell(const SearchOutcome& outcome, SearchDirection direction);
  void showReplaceRow(bool shown);
  void relayout();
  void onCharHook(wxKeyEvent& event);
  void onFindText(wxCommandEvent& event);

  wxStyledTextCtrl* editor;
  wxStaticText* messageLabel = nullptr;
  wxSizer* replaceRow = nullptr;
};
