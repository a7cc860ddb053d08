// Prepare Firmware and Upgrade Firmware: the firmware image made from the
// raw firmware, and the image sent to the generator. Their logic lives in
// src/maintenance; these handlers only connect it to the window.
#include <wx/utils.h>

#include "app/my_frame.h"
#include "common/app_paths.h"
#include "maintenance/firmware_image.h"
#include "maintenance/firmware_upgrade.h"
#include "run/ser_poller.h"

void MyFrame::onPrepareFirmware(wxCommandEvent&) {
  // Silent while a program runs, as on success.
  if (poller && poller->isRunning.load() != 0) return;
  const wxBusyCursor busy;
  prepareFirmware(appDir.utf8_string());
}

void MyFrame::onUpgradeFirmware(wxCommandEvent&) {
  const wxBusyCursor busy;
  const auto claim = takeDevice("Not available while running", "Upgrade firmware");
  if (!claim.owns_lock()) return;
  noteOutcome(upgradeFirmware(device, maintenanceWindow,
                              findDataFile(FIRMWARE_IMAGE_FILE, appDir.utf8_string())));
}
