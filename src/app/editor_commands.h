// The editor's commands that its keys and the Edit menu reach wherever the
// focus is: find, find next and previous, replace, undo and redo, and the
// clipboard's.
#pragma once

#include <functional>

class wxWindow;
class wxStyledTextCtrl;
class FindBar;

// Binds ID_FIND, ID_FIND_NEXT, ID_FIND_PREVIOUS, ID_REPLACE, ID_UNDO,
// ID_REDO, and ID_CUT, ID_COPY, ID_PASTE and ID_SELECT_ALL in window (the main window) to the
// editor and its find bar, which findBar gives (and makes when first asked).
void bindEditorCommands(wxWindow* window, wxStyledTextCtrl* editor,
                        const std::function<FindBar*()>& findBar);
