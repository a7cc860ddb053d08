// Device Info, Key pad status and Delete AutoRun: the commands that read
// the generator's records or remove its autorun program. Their exchanges
// live in src/maintenance; these handlers take the device and the window.
#include <wx/utils.h>

#include "app/my_frame.h"
#include "maintenance/autorun_removal.h"
#include "maintenance/device_inspection.h"

void MyFrame::onDeviceInfo(wxCommandEvent&) {
  const wxBusyCursor busy;
  const auto claim = takeDevice("Not available while running", "Device Info");
  if (!claim.owns_lock()) return;
  noteOutcome(showDeviceInfo(generatorInUse.device(), maintenanceWindow));
}

void MyFrame::onKeypadStatus(wxCommandEvent&) {
  const wxBusyCursor busy;
  const auto claim = takeDevice("Not available while running", "Key Stats");
  if (!claim.owns_lock()) return;
  noteOutcome(showKeypadStatus(generatorInUse.device(), maintenanceWindow));
}

void MyFrame::onDeleteAutorun(wxCommandEvent&) {
  const wxBusyCursor busy;
  const auto claim = takeDevice("Not available while running", "Auto run off");
  if (!claim.owns_lock()) return;
  noteOutcome(deleteAutorun(generatorInUse.device()));
}
