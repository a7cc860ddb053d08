// Find and replace in the program editor, through the editor's own search
// (its positions are bytes of UTF-8, its case folding knows more than ASCII).
// A search starts at the selection and wraps around the text once.
#pragma once

#include <wx/string.h>

class wxStyledTextCtrl;

struct SearchQuery {
  wxString text;
  bool matchCase = false;
  bool wholeWord = false;
};

enum class SearchDirection { Forward, Backward };

struct SearchOutcome {
  bool found = false;
  // Found only after passing the end of the text (forward) or its start.
  bool wrapped = false;
  int from = 0, to = 0;  // the match, in editor positions
};

// The next match after the selection (forward) or the one before it, wrapping
// around once. Selects a match and scrolls it into view; leaves the selection
// alone when there is none.
SearchOutcome findInEditor(wxStyledTextCtrl& editor, const SearchQuery& query,
                           SearchDirection direction);

// The first match at or after position (wrapping around), for finding while
// the query is typed: the match grows with the query where it can.
SearchOutcome findFrom(wxStyledTextCtrl& editor, const SearchQuery& query, int position);

// Whether the selection is exactly a match of the query.
bool selectionMatches(wxStyledTextCtrl& editor, const SearchQuery& query);

// Replaces the selection when it is a match, as one undo step, and selects
// the replacement; false (nothing changed) otherwise.
bool replaceSelection(wxStyledTextCtrl& editor, const SearchQuery& query,
                      const wxString& replacement);

// Replaces every match in the text as one undo step; how many were replaced.
long replaceAll(wxStyledTextCtrl& editor, const SearchQuery& query, const wxString& replacement);
