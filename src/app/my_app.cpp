// The application object.
#include "app/my_app.h"

#include <exception>
#include <new>
#include <string>

#include "app/my_frame.h"
#include "app/termination.h"

// Creates the main window at start-up and turns an exception that escaped an event handler into a
// text for that window to report.
MyApp::~MyApp() = default;

bool MyApp::OnInit() {
  auto* frame = new MyFrame("Vorn", wxPoint(10, 30), wxSize(640, 600), wxDEFAULT_FRAME_STYLE);
  frame->Show(true);
  installTermination(frame);
  return true;
}

bool MyApp::OnExceptionInMainLoop() {
  std::string what;
  try {
    // Raises the exception being handled again to sort it by type; std::bad_alloc comes before its
    // base std::exception, which would catch it too.
    throw;
  } catch (const std::bad_alloc&) {
    what = "there was not enough memory for it";
  } catch (const std::exception& e) {
    what = e.what();
  } catch (...) {
    what = "an unknown failure";
  }
  if (auto* frame = dynamic_cast<MyFrame*>(GetTopWindow())) frame->reportEscapedException(what);
  return true;
}
