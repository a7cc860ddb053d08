// A bare toolkit frame of the main window's title, place and size, and
// nothing else: what startup_bench sets the window's start-up beside.
#include <wx/app.h>
#include <wx/frame.h>

class BareApp : public wxApp {
 public:
  bool OnInit() override {
    auto* frame = new wxFrame(nullptr, wxID_ANY, "Vorn", wxPoint(10, 30), wxSize(640, 600));
    frame->Show(true);
    return true;
  }
};

wxIMPLEMENT_APP(BareApp);
