// The editor's commands that its keys reach wherever the focus is: find,
// find next and previous, replace, undo and redo.
#pragma once

class wxWindow;
class wxStyledTextCtrl;
class FindBar;

// Binds ID_FIND, ID_FIND_NEXT, ID_FIND_PREVIOUS, ID_REPLACE, ID_UNDO and
// ID_REDO in window (the main window) to the editor and its find bar.
void bindEditorCommands(wxWindow* window, wxStyledTextCtrl* editor, FindBar* findBar);
