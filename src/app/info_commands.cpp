// Device Info, Key pad status and Delete AutoRun: the commands that read
// the generator's records or remove its autorun program.
#include "app/my_frame.h"
#include "app/prompts.h"
#include "run/ser_poller.h"

void MyFrame::onDeviceInfo(wxCommandEvent&) {
  refuseWhileRunning("Device Info");
}

void MyFrame::onKeypadStatus(wxCommandEvent&) {
  refuseWhileRunning("Key Stats");
}

void MyFrame::onDeleteAutorun(wxCommandEvent&) {
  refuseWhileRunning("Auto run off");
}
