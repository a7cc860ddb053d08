// The run status display record (window pointers only so far).
#include "run/status_display.h"

StatusDisplay::StatusDisplay() : maxErrorLength(255) {}

void StatusDisplay::attachControls(wxStaticText* state, wxStaticText* error, wxStaticText* time,
                                   wxStaticText* rowA, wxStaticText* rowB, wxStaticText* rowC,
                                   wxStaticText* rowD, wxStaticText* rowE, wxStaticText* rowF,
                                   wxNotebook* book, wxTextCtrl* editorControl) {
  stateControl = state;
  errorControl = error;
  timeControl = time;
  wxStaticText* const rows[6] = {rowA, rowB, rowC, rowD, rowE, rowF};
  for (int i = 0; i < 6; ++i) rowControls[i] = rows[i];
  notebook = book;
  editor = editorControl;
  isCleared = 0;
  lineShown = 0;
}
