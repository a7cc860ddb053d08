// Signals and a lost display, turned into the main window's orderly end.
#include "app/termination.h"

#include <wx/app.h>
#include <wx/weakref.h>

#include <csignal>
#include <cstdlib>

#include "app/my_frame.h"

// Last: its names (Time, Status, None...) clash with the application's.
#include <X11/Xlib.h>

namespace {

wxWeakRef<MyFrame> target;

// Called by the toolkit from its event loop, never inside the signal itself.
void onSignal(int signal) {
  if (target) {
    target->endOnSignal(signal);
  } else {
    std::_Exit(128 + signal);
  }
}

// Called by the display library when the connection to the display broke; it
// ends the process when this returns, so this never does.
int onDisplayLost(Display*) {
  if (target) target->endOnLostDisplay();
  std::_Exit(1);
}

}  // namespace

void installTermination(MyFrame* frame) {
  target = frame;
  std::signal(SIGXFSZ, SIG_IGN);
  if (wxTheApp) {
    for (const int signal : {SIGTERM, SIGHUP, SIGINT}) wxTheApp->SetSignalHandler(signal, onSignal);
  }
  // Set after the toolkit opened the display, over its own handler (which
  // ends the process at once).
  XSetIOErrorHandler(onDisplayLost);
}
