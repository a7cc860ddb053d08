// Copy To RIre: program files stored in the generator's flash memory; and
// the command without a menu item that keeps the autorun program's place.
#include "app/my_frame.h"
#include "app/prompts.h"
#include "run/ser_poller.h"

void MyFrame::onCopyToRire(wxCommandEvent&) {
  if (poller && poller->isRunning.load() != 0) {
    prompts::inform("Allready Running, use stop     ", "Error");
    return;
  }
}

void MyFrame::onCopyToAutorun(wxCommandEvent&) {
  refuseWhileRunning("Device Info");
}
