// The application object: creates and shows the main window.
#pragma once

#include <wx/app.h>

class MyApp : public wxApp {
 public:
  ~MyApp() override;
  bool OnInit() override;
  // An exception that escaped an event handler outside a command: reported
  // by the main window, which keeps its text; the application goes on.
  bool OnExceptionInMainLoop() override;
};
