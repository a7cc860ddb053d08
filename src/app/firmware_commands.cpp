// Prepare Firmware and Upgrade Firmware: the firmware image made from the
// raw firmware, and the image sent to the generator.
#include "app/my_frame.h"
#include "app/prompts.h"
#include "run/ser_poller.h"

void MyFrame::onPrepareFirmware(wxCommandEvent&) {}

void MyFrame::onUpgradeFirmware(wxCommandEvent&) {
  refuseWhileRunning("Upgrade firmware");
}
