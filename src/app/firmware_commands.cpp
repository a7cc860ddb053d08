// Prepare Firmware and Upgrade Firmware: the firmware image made from the
// raw firmware, and the image sent to the generator. Their logic lives in
// src/maintenance; these handlers only connect it to the window.
#include <wx/utils.h>

#include "app/my_frame.h"
#include "maintenance/firmware_image.h"
#include "maintenance/firmware_upgrade.h"
#include "run/ser_poller.h"

void MyFrame::onPrepareFirmware(wxCommandEvent&) {
  // Silent while a program runs.
  if (generatorInUse.runGoing()) return;
  const wxBusyCursor busy;
  const PrepareOutcome outcome = prepareFirmware(appDir.utf8_string());
  // What was made, where the user looks without a box to close.
  if (outcome.result == PrepareResult::Done) showNote(wxString::FromUTF8(madeText(outcome)));
}

void MyFrame::onUpgradeFirmware(wxCommandEvent&) {
  const wxBusyCursor busy;
  const auto claim = takeDevice("Not available while running", "Upgrade firmware");
  if (!claim.owns_lock()) return;
  // The image in the folder where Prepare Firmware makes it.
  const FirmwareFolder folder = findFirmwareFolder(appDir.utf8_string());
  noteOutcome(upgradeFirmware(generatorInUse.device(), maintenanceWindow, folder.imageFile(), {},
                              folder.searched));
}
