// The application object.
#include "app/my_app.h"

#include "app/my_frame.h"
#include "app/termination.h"
#include "run/line_table.h"

MyApp::~MyApp() = default;

bool MyApp::OnInit() {
  // The line index exists before the window is built.
  allocateLineTable();
  auto* frame = new MyFrame("Vorn", wxPoint(10, 30), wxSize(640, 600), wxDEFAULT_FRAME_STYLE);
  frame->Show(true);
  installTermination(frame);
  return true;
}
