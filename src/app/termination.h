// How the application ends when it is told to from outside: SIGTERM, SIGHUP
// and SIGINT, the desktop's end of the session, and the loss of its display,
// take the main window's Exit stop and keep its unsaved text
// (MyFrame::endOnSignal, endOnLostDisplay).
// SIGXFSZ is ignored, so that a write past the file-size limit fails (and is
// reported) instead of ending the process.
#pragma once

class MyFrame;

// For the application's one main window; called once the window exists.
void installTermination(MyFrame* frame);
