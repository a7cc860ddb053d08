// The requests to end from outside (signals, the desktop's end of the
// session) and a lost display, turned into the main window's orderly end.
#include "app/termination.h"

#include <wx/app.h>
#include <wx/weakref.h>

#include <csignal>
#include <cstdlib>

#include "app/my_frame.h"
#include "common/stop_signals.h"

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

// The desktop ends the session (log-out, shut-down) where the toolkit tells
// it: the same end as the system's request to end the process, in place of
// the toolkit's own (which would close the window as if the user had).
void onEndSession(wxCloseEvent&) {
  onSignal(SIGTERM);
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
  ignoreFileSizeLimitSignal();
  if (wxTheApp) {
    for (const int signal : endRequestSignals()) wxTheApp->SetSignalHandler(signal, onSignal);
    wxTheApp->Bind(wxEVT_END_SESSION, onEndSession);
  }
  // Set after the toolkit opened the display, over its own handler (which
  // ends the process at once).
  XSetIOErrorHandler(onDisplayLost);
}
