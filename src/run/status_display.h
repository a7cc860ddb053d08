// The run status display of the main window: keeps the label, notebook and
// editor pointers that the poller writes the run status through.
#pragma once

class wxStaticText;
class wxNotebook;
class wxTextCtrl;

struct StatusDisplay {
  StatusDisplay();

  // Keeps the controls; does not change what they show.
  void attachControls(wxStaticText* state, wxStaticText* error, wxStaticText* time,
                      wxStaticText* rowA, wxStaticText* rowB, wxStaticText* rowC,
                      wxStaticText* rowD, wxStaticText* rowE, wxStaticText* rowF, wxNotebook* book,
                      wxTextCtrl* editorControl);

  wxStaticText* stateControl = nullptr;
  wxStaticText* errorControl = nullptr;
  wxStaticText* timeControl = nullptr;
  wxStaticText* rowControls[6] = {};
  wxNotebook* notebook = nullptr;
  wxTextCtrl* editor = nullptr;
  unsigned maxErrorLength = 0;
  int isCleared = 0;
  int lineShown = 0;
};
