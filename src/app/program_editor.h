// The program-wide editor control that holds the frequency program's text.
// The main window creates it; the poller, Run and the file commands use it.
#pragma once

class wxTextCtrl;

extern wxTextCtrl* programEditor;
