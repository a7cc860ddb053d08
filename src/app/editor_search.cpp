// Find and replace in the program editor.
#include "app/editor_search.h"

#include <wx/stc/stc.h>

#include <string_view>
#include <utility>
#include <vector>

#include "app/text_search.h"

namespace {

int searchFlags(const SearchQuery& query) {
  return (query.matchCase ? wxSTC_FIND_MATCHCASE : 0) |
         (query.wholeWord ? wxSTC_FIND_WHOLEWORD : 0);
}

// One search of the editor's text for a query: the editor's own search, or,
// where case must be ignored beyond ASCII (which the editor does not do),
// one over the text's bytes.
class Searcher {
 public:
  Searcher(wxStyledTextCtrl& editorControl, const SearchQuery& searched)
      : editor(editorControl), query(searched), bytes(searched.text.utf8_str()) {
    folding = needsFolding(std::string_view(bytes.data(), bytes.length()), query.matchCase);
    if (!folding) editor.SetSearchFlags(searchFlags(query));
  }

  // A match between start and end (backward when start > end), as the
  // editor's target.
  bool search(int start, int end) {
    if (!folding) {
      editor.SetTargetRange(start, end);
      return editor.SearchInTarget(query.text) >= 0;
    }
    // The text in one piece (valid until it changes).
    const std::string_view text(editor.GetCharacterPointer(),
                                static_cast<std::size_t>(editor.GetTextLength()));
    const TextMatch match =
        findFolded(text, std::string_view(bytes.data(), bytes.length()),
                   static_cast<std::size_t>(start), static_cast<std::size_t>(end), query.wholeWord);
    if (match.found)
      editor.SetTargetRange(static_cast<int>(match.from), static_cast<int>(match.to));
    return match.found;
  }

 private:
  wxStyledTextCtrl& editor;
  const SearchQuery& query;
  const wxCharBuffer bytes;
  bool folding = false;
};

SearchOutcome selectTarget(wxStyledTextCtrl& editor, bool wrapped) {
  SearchOutcome outcome;
  outcome.found = true;
  outcome.wrapped = wrapped;
  outcome.from = editor.GetTargetStart();
  outcome.to = editor.GetTargetEnd();
  editor.SetSelection(outcome.from, outcome.to);
  editor.EnsureCaretVisible();
  return outcome;
}

}  // namespace

SearchOutcome findInEditor(wxStyledTextCtrl& editor, const SearchQuery& query,
                           SearchDirection direction) {
  if (query.text.empty()) return {};
  Searcher searcher(editor, query);
  const int length = editor.GetTextLength();
  long from = 0, to = 0;
  editor.GetSelection(&from, &to);
  if (direction == SearchDirection::Forward) {
    if (searcher.search(static_cast<int>(to), length)) return selectTarget(editor, false);
    if (searcher.search(0, length)) return selectTarget(editor, true);
  } else {
    if (searcher.search(static_cast<int>(from), 0)) return selectTarget(editor, false);
    if (searcher.search(length, 0)) return selectTarget(editor, true);
  }
  return {};
}

SearchOutcome findFrom(wxStyledTextCtrl& editor, const SearchQuery& query, int position) {
  if (query.text.empty()) return {};
  Searcher searcher(editor, query);
  const int length = editor.GetTextLength();
  if (searcher.search(position, length)) return selectTarget(editor, false);
  if (searcher.search(0, length)) return selectTarget(editor, true);
  return {};
}

bool selectionMatches(wxStyledTextCtrl& editor, const SearchQuery& query) {
  if (query.text.empty()) return false;
  long from = 0, to = 0;
  editor.GetSelection(&from, &to);
  if (from == to) return false;
  Searcher searcher(editor, query);
  return searcher.search(static_cast<int>(from), static_cast<int>(to)) &&
         editor.GetTargetStart() == from && editor.GetTargetEnd() == to;
}

bool replaceSelection(wxStyledTextCtrl& editor, const SearchQuery& query,
                      const wxString& replacement) {
  if (editor.GetReadOnly() || !selectionMatches(editor, query)) return false;
  const wxCharBuffer bytes = replacement.utf8_str();
  editor.BeginUndoAction();
  // The target is the selection, as selectionMatches left it.
  editor.ReplaceTargetRaw(bytes.data(), static_cast<int>(bytes.length()));
  editor.EndUndoAction();
  editor.SetSelection(editor.GetTargetStart(), editor.GetTargetEnd());
  return true;
}

long replaceAll(wxStyledTextCtrl& editor, const SearchQuery& query, const wxString& replacement) {
  if (query.text.empty() || editor.GetReadOnly()) return 0;
  // Every match of the text as it is first, then each replaced from the last
  // to the first, so that the places of those before stay as found.
  std::vector<std::pair<int, int>> matches;
  {
    Searcher searcher(editor, query);
    const int length = editor.GetTextLength();
    for (int start = 0; start < length && searcher.search(start, length);) {
      matches.emplace_back(editor.GetTargetStart(), editor.GetTargetEnd());
      start = editor.GetTargetEnd();
    }
  }
  if (matches.empty()) return 0;
  const wxCharBuffer bytes = replacement.utf8_str();
  editor.BeginUndoAction();
  for (auto match = matches.rbegin(); match != matches.rend(); ++match) {
    editor.SetTargetRange(match->first, match->second);
    editor.ReplaceTargetRaw(bytes.data(), static_cast<int>(bytes.length()));
  }
  editor.EndUndoAction();
  return static_cast<long>(matches.size());
}
