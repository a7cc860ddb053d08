// The application object: creates and shows the main window.
#pragma once

#include <wx/app.h>

class MyApp : public wxApp {
 public:
  ~MyApp() override;
  bool OnInit() override;
};
