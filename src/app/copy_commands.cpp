// Copy To RIre: program files stored in the generator's flash memory; and
// the command without a menu item that keeps the autorun program's place.
// The copy itself lives in src/maintenance.
#include <wx/utils.h>

#include "app/my_frame.h"
#include "maintenance/copy_to_rire.h"

void MyFrame::onCopyToRire(wxCommandEvent&) {
  const wxBusyCursor busy;
  const auto claim = takeDevice("Allready Running, use stop     ", "Error");
  if (!claim.owns_lock()) return;
  noteOutcome(copyToRire(generatorInUse.device(), maintenanceWindow, file->folder()));
}

void MyFrame::onCopyToAutorun(wxCommandEvent&) {
  refuseWhileRunning("Copy to AutoRun");
}
